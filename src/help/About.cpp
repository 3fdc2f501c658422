/*
 * Builds a fixed-size modal window from hand-placed coordinates, without a layout, so a changed
 * size has to be carried into the neighbouring numbers by hand. The constructor creates the
 * widgets first and ends with FormCreate, which fills in the machine's details, the colours from
 * the settings and the contact lines. The version comes later, when showEvent calls FormShow.
 * showAbout keeps the form on the stack and returns once the dialog is closed.
 */
#include "help/About.h"

#include "core/GuardedConnect.h"
#include "core/Settings.h"
#include "core/Version.h"
#include "help/AboutBanner.h"
#include "help/SystemInfo.h"
#include "toolkit/ColourText.h"
#include "toolkit/GradientPanel.h"
#include "toolkit/HintStatusBar.h"
#include "toolkit/ShapeButton.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

namespace fotarium {

namespace {

constexpr QColor navy(0, 0, 128);
constexpr QColor purple(128, 0, 128);

// Sizes are in pixels rather than points, so that the text keeps its proportion to the fixed
// coordinates whatever the screen's DPI. QLabel draws its text with the WindowText role, hence the
// palette change. The parent owns the label.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QString& family, int pixels,
                  const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(family);
    font.setPixelSize(pixels);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

// Starts from the font the widget already has, so makeLabel must have set the family and size
// before. Leaving out the second argument also turns italic off.
void setBold(QWidget* widget, bool italic = false)
{
    QFont font = widget->font();
    font.setBold(true);
    font.setItalic(italic);
    widget->setFont(font);
}

const QString sansSerif = QStringLiteral("MS Sans Serif");
const QString serif = QStringLiteral("Times New Roman");

} // namespace

// FormCreate shows these in list order, one row each. Memo1 is 97 pixels high and has no scroll
// bars, which leaves seven rows just under 14 pixels each; a further line needs a taller Memo1.
QStringList contactLines()
{
    return {
        QStringLiteral("Lanternwick Software"),
        QStringLiteral("Unit 7, Tanner's Yard"),
        QStringLiteral("Millbrook Lane, Eastford"),
        QStringLiteral("EF4 2QT"),
        QStringLiteral("Tel  01632 960418"),
        QStringLiteral("www.example.com"),
        QStringLiteral("sales@example.com"),
    };
}

// CustomizeWindowHint drops the default title bar buttons, so that the bar has just what is listed
// here: title, system menu and close. The settings are held by reference and must outlive the
// form.
TAboutForm::TAboutForm(const Settings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      settings_(settings)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral(" About this Software"));
    // The height is BodyPanel's 504 plus the status bar's 19.
    setFixedSize(644, 523);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    BodyPanel = new GradientPanel(this);
    BodyPanel->setObjectName(QStringLiteral("BodyPanel"));
    BodyPanel->setGeometry(0, 0, 644, 504);

    ForeGroundPanel = new QFrame(BodyPanel);
    ForeGroundPanel->setObjectName(QStringLiteral("ForeGroundPanel"));
    ForeGroundPanel->setGeometry(38, 32, 568, 389);
    ForeGroundPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ForeGroundPanel->setPalette(white);
    // Without its own filled background the panel would let BodyPanel's gradient show through.
    ForeGroundPanel->setAutoFillBackground(true);

    Heading = makeLabel(ForeGroundPanel, "Heading", QStringLiteral("Lanternwick Software"), serif, 37, navy);
    setBold(Heading, true);
    Heading->setAlignment(Qt::AlignCenter);
    Heading->setGeometry(2, 4, 564, 40);
    Motto = makeLabel(ForeGroundPanel, "Motto",
                      QStringLiteral("A place for every picture, and every picture in its place."), serif, 12,
                      purple);
    Motto->setAlignment(Qt::AlignCenter);
    Motto->setGeometry(2, 45, 564, 15);
    Reference = makeLabel(ForeGroundPanel, "Reference", QStringLiteral("- the Lanternwick workshop rule  "),
                          serif, 12, purple);
    Reference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Reference->setGeometry(2, 60, 564, 15);

    ProgramIcon = new QLabel(ForeGroundPanel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(39, 80, 489, 145);
    // The label is exactly half the banner's 978 by 290 in both directions, so scaling keeps the
    // proportions. Changing one size without the other would stretch the picture.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap::fromImage(aboutBanner()));

    VersionLabel = makeLabel(ForeGroundPanel, "VersionLabel", QStringLiteral("Version"), sansSerif, 13, navy);
    setBold(VersionLabel);
    VersionLabel->move(39, 244);
    VerLab = makeLabel(ForeGroundPanel, "VerLab", QStringLiteral("0"), sansSerif, 11, Qt::black);
    VerLab->setGeometry(130, 244, 120, 16);
    Label2 = makeLabel(ForeGroundPanel, "Label2", QStringLiteral("Distribution"), sansSerif, 11, navy);
    setBold(Label2);
    Label2->move(380, 244);

    Memo1 = new QPlainTextEdit(ForeGroundPanel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(380, 280, 148, 97);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The default margin would indent the text and take height from the contact lines.
    Memo1->document()->setDocumentMargin(0);
    QFont memoFont(sansSerif);
    memoFont.setPixelSize(11);
    Memo1->setFont(memoFont);
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Text, navy);
    memoColours.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoColours);

    OS = makeLabel(BodyPanel, "OS", QStringLiteral("OS"), sansSerif, 11, Qt::black);
    OS->setGeometry(40, 432, 320, 14);
    Label1 = makeLabel(BodyPanel, "Label1", QStringLiteral("Windows Memory Available"), sansSerif, 11, Qt::black);
    Label1->move(372, 432);
    PhysMem = makeLabel(BodyPanel, "PhysMem", QStringLiteral("0"), sansSerif, 11, Qt::black);
    // The right edge, 506 + 100 = 606, is also that of ForeGroundPanel, 38 + 568.
    PhysMem->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Its right edge stays where the short placeholder "0" ends, so the figure grows leftwards.
    PhysMem->setGeometry(506, 432, 100, 14);
    // These three were moved but given no size. They are fitted to their text here, after setBold,
    // because bold text is wider.
    for (QLabel* label : {VersionLabel, Label2, Label1})
        label->adjustSize();

    CloseBtn = new ShapeButton(QStringLiteral("OK"), BodyPanel);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(287, 448, 70, 36);
    QFont buttonFont(sansSerif);
    buttonFont.setPixelSize(11);
    buttonFont.setBold(true);
    CloseBtn->setFont(buttonFont);
    setHint(CloseBtn, QStringLiteral("Save new colours and close."));
    connectGuarded(CloseBtn, &QAbstractButton::clicked, this, &TAboutForm::StopBtnClick);

    StatusBar = new HintStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(0, 504, 644, 19);

    // Needs the fixed size set above, since rect() supplies the half to subtract. With 1920 by
    // 1040 available, the centre (959, 519) less (321, 261) puts the window at (638, 258). Without
    // a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

// Uses the widgets directly, so the constructor calls it last. Memo1 is cleared first, so that a
// second call does not double the contact lines.
void TAboutForm::FormCreate()
{
    OS->setText(osText(currentOsVersion()));
    PhysMem->setText(memoryText(totalPhysicalMemory(), QLocale::system()));
    const QColor grad1 = colourFromText(settings_.Grad1Str);
    const QColor grad2 = colourFromText(settings_.Grad2Str);
    BodyPanel->setStartColour(grad1);
    BodyPanel->setEndColour(grad2);
    // The button gets the two colours in the opposite order to BodyPanel.
    CloseBtn->setGradient(grad2, grad1);
    Memo1->clear();
    for (const QString& line : contactLines())
        Memo1->appendPlainText(line);
}

void TAboutForm::FormShow() { VerLab->setText(versionText(programVersion())); }

void TAboutForm::StopBtnClick() { accept(); }

// Runs at each show event, which does no harm, as FormShow merely replaces the label's text.
void TAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void showAbout(QWidget* parent, const Settings& settings)
{
    TAboutForm form(settings, parent);
    form.exec();
}

} // namespace fotarium
