/*
 * Shows one help text in a resizable modal window. The constructor builds the controls, hooks up
 * the event filter and ends with FormCreate for the colours; the text itself goes in at the first
 * show event, through FormShow. From then on the text area is the source: the heading, the
 * clipboard and the printout are taken from it and not from helpText_. The filter adds two
 * behaviours, placing the header's controls when its width changes and closing the window on a
 * left click in the text.
 */
#include "help/Messg.h"

#include "core/GuardedConnect.h"
#include "core/Settings.h"
#include "help/HelpPrintout.h"
#include "toolkit/ColourText.h"
#include "toolkit/GradientPanel.h"
#include "toolkit/HintStatusBar.h"
#include "toolkit/ShapeButton.h"
#include "toolkit/TwinklingLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace fotarium {

namespace {

// The size the window opens with; the width is also the reference from which placeHeader works out
// how far to shift the heading.
constexpr int designWidth = 784;
constexpr int designHeight = 561;

QFont fontOf(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TMsgForm::TMsgForm(const QString& helpText, const Settings& settings, const QString& resourceFolder,
                   Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      helpText_(helpText), settings_(settings), resourceFolder_(resourceFolder), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral(" Help Information"));

    HeadPanel = new GradientPanel(this);
    HeadPanel->setObjectName(QStringLiteral("HeadPanel"));
    // The layout manages the panel but not the controls inside it; placeHeader positions those.
    HeadPanel->setFixedHeight(45);

    FlashHelp = new TwinklingLabel(HeadPanel);
    FlashHelp->setObjectName(QStringLiteral("FlashHelp"));
    FlashHelp->setText(QStringLiteral("Help   Information"));
    FlashHelp->setAlignment(Qt::AlignCenter);
    FlashHelp->setFont(fontOf(QStringLiteral("Georgia"), 21, true));
    FlashHelp->setColours(QColor(160, 160, 164), Qt::white);
    FlashHelp->setInterval(2000);

    CopyBtn = new ShapeButton(QStringLiteral("Copy"), HeadPanel);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    setHint(CopyBtn, QStringLiteral("Copy Contents to ClipBoard"));
    PrintBtn = new ShapeButton(QStringLiteral("Print"), HeadPanel);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    setHint(PrintBtn, QStringLiteral("Print  the current document."));
    for (ShapeButton* button : {CopyBtn, PrintBtn})
        button->setFont(fontOf(QStringLiteral("MS Sans Serif"), 10, true));

    CloseBtn = new QPushButton(QStringLiteral(" Close"), HeadPanel);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setFont(fontOf(QStringLiteral("Georgia"), 13, true));
    QPalette black = CloseBtn->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    CloseBtn->setPalette(black);

    HMsg = new QTextEdit(this);
    HMsg->setObjectName(QStringLiteral("HMsg"));
    HMsg->setAcceptRichText(false);
    HMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HMsg->setFont(fontOf(QStringLiteral("MS Sans Serif"), 13, false));
    setHint(HMsg, QStringLiteral("\"Enter\" or  Click to Close"));

    StatusBar = new HintStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(HeadPanel);
    // The stretch factor gives the text area the extra height when the window grows.
    layout->addWidget(HMsg, 1);
    layout->addWidget(StatusBar);

    // Watched only now that every control exists.
    HeadPanel->installEventFilter(this);
    // A text edit receives its mouse events through its viewport, so the filter belongs there.
    // Clicks on the scroll bar do not pass through it and therefore do not close the window.
    HMsg->viewport()->installEventFilter(this);
    connectGuarded(CopyBtn, &QAbstractButton::clicked, this, &TMsgForm::CopyBtnClick);
    connectGuarded(PrintBtn, &QAbstractButton::clicked, this, &TMsgForm::PrintBtnClick);
    connectGuarded(CloseBtn, &QPushButton::clicked, this, &TMsgForm::CloseBtnClick);

    // Comes before the centring, which reads the new size through rect().
    resize(designWidth, designHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    CloseBtn->setFocus();
    FormCreate();
}

void TMsgForm::FormCreate()
{
    const QColor grad1 = colourFromText(settings_.Grad1Str);
    const QColor grad2 = colourFromText(settings_.Grad2Str);
    HeadPanel->setStartColour(grad1);
    HeadPanel->setEndColour(grad2);
    CopyBtn->setGradient(grad2, grad1);
    PrintBtn->setGradient(grad2, grad1);
    QPalette background = HMsg->palette();
    background.setColor(QPalette::Base, colourFromText(settings_.Grad3Str));
    HMsg->setPalette(background);
}

// Adds the text at the end of what the area holds, so a second run would show it twice; showEvent
// sees to it that it runs once.
void TMsgForm::FormShow()
{
    // The text area keeps one line per paragraph; the texts' CR LF would
    // otherwise count as two breaks.
    QString text = helpText_;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    HMsg->moveCursor(QTextCursor::End);
    HMsg->insertPlainText(text);
    // Inserting leaves the cursor at the end; moving it back opens a long text at its top.
    HMsg->moveCursor(QTextCursor::Start);
    FlashHelp->setText(firstLine(HMsg->toPlainText()));
    // With the focus on this button, Enter closes the window.
    CloseBtn->setFocus();
}

void TMsgForm::CloseBtnClick() { accept(); }

// The green stays after the copy, since the gradient from the settings is set in FormCreate and
// not restored here.
void TMsgForm::CopyBtnClick()
{
    CopyBtn->setGradient(Qt::green, Qt::green);
    QGuiApplication::clipboard()->setText(HMsg->toPlainText());
}

// The temporary printout lives until print returns, and the text and logo it holds go with it.
void TMsgForm::PrintBtnClick() { HelpPrintout(resourceFolder_, dialogs_).print(HMsg->toPlainText()); }

void TMsgForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example after being hidden; the flag is set before
    // FormShow so that the text goes in just the first time.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Sees the events of both watched objects before they do. The result of the base class is passed
// on, so the panel and the text area still handle their events as usual.
bool TMsgForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == HeadPanel && event->type() == QEvent::Resize)
        placeHeader();
    // The type is tested before the cast, which is valid for mouse events only. Other buttons are
    // let through, so a right click still opens the context menu.
    if (watched == HMsg->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        CloseBtnClick();
    return QDialog::eventFilter(watched, event);
}

// The buttons keep their corners; the heading moves by half the change in
// width, so that it stays about centred.
void TMsgForm::placeHeader()
{
    // The panel already has its new width when its resize event arrives.
    const int width = HeadPanel->width();
    CopyBtn->setGeometry(11, 9, 35, 28);
    PrintBtn->setGeometry(53, 9, 35, 28);
    // At a width of 1000 the heading moves by (1000 - 784) / 2 = 108 to 198, and the Close button
    // starts at 897, 8 pixels short of the right edge.
    FlashHelp->setGeometry(90 + (width - designWidth) / 2, 9, 613, 27);
    CloseBtn->setGeometry(width - 95 - 8, 10, 95, 25);
}

// Blocks until the window is closed. How it was closed makes no difference, as the result of exec
// is dropped.
void showHelp(QWidget* parent, const QString& text, const Settings& settings, const QString& resourceFolder,
              Dialogs& dialogs)
{
    TMsgForm form(text, settings, resourceFolder, dialogs, parent);
    form.exec();
}

} // namespace fotarium
