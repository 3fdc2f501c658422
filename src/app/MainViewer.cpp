// Showing pictures, the slideshow, the grids' column events and the colours.
#include "app/Main.h"

#include "catalogue/Dataset.h"
#include "toolkit/ColourText.h"
#include "toolkit/Dialogs.h"
#include "core/GuardedConnect.h"
#include "toolkit/GradientPanel.h"
#include "viewer/CatalogueGrid.h"
#include "viewer/FullScreen.h"
#include "viewer/MissingPicture.h"
#include "picture/PictureFitting.h"
#include "viewer/PictureView.h"
#include "viewer/PixTableModel.h"
#include "viewer/Slideshow.h"
#include "viewer/ThumbnailGrid.h"
#include "viewer/ThumbnailLoader.h"
#include "viewer/ViewerKeys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

using namespace fotarium;

namespace {
void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
} // namespace

void TMainForm::PixGridDblClick()
{
    Dataset& pix = Pix();
    const QString file = recordFile(pix);
    Header1->setCaption(file);
    EdDir->setText(file);
    // Whatever is there (a folder, a fifo) is for the loader to refuse with its
    // reason; only a path with nothing at it asks to remove the record.
    if (!file.isEmpty() && QFileInfo(file).exists()) {
        PageControl->setCurrentWidget(TabView);
        FitPicture();
        return;
    }
    askRemoveMissingRecord(pix, dialogs(), *slideshow_, file);
}

void TMainForm::FitPicture()
{
    Dataset& pix = Pix();
    if (pix.RecordCount() == 0)
        return;
    const QString file = recordFile(pix);
    const int height = Panel1->height();
    const FittedPicture fitted = setup_.fitPicture(file, height);
    placeImagePanel(fitted.panelWidth);
    if (!Pic->stretched()) {
        // The first fitting: from now on the picture fills its panel.
        Pic->setMinimumSize(0, 0);
        Pic->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        ImagePanel->layout()->setAlignment(Pic, {});
    }
    Pic->setPicture(fitted.picture);
    Pic->setStretched(true);
    shownFile_ = file;
    onDisplay_ = fitted;
}

// Full screen centres the picture on black; otherwise it stands at the left of Panel1.
void TMainForm::placeImagePanel(int panelWidth)
{
    ImagePanel->setGeometry(fullScreen_->active() ? fullScreen_->panelGeometry(panelWidth)
                                                  : QRect(0, 0, panelWidth, Panel1->height()));
}

void TMainForm::connectViewerKeys()
{
    fullScreen_ = new FullScreen(this, PageControl, Panel1, ImagePanel, Pic,
                                 {menuBar(), StatusBar1, Header1, Footer1, Panel2}, this);
    connectGuarded(fullScreen_, &FullScreen::step, this, [this](ViewerStep step) {
        if (stepRecord(Pix(), step))
            PixGridDblClick();
    });
    // The resize that entering or leaving makes fits the picture too; this
    // one covers a window manager that keeps the size.
    connectGuarded(fullScreen_, &FullScreen::changed, this, [this] { fitting_->start(); });
    connectGuarded(Pic, &PictureView::doubleClicked, this, &TMainForm::toggleFullScreen);

    // Shortcuts of the window itself, with no menu item: they work on either
    // page and while full screen, where the menu is hidden.
    auto* fullScreenKey = new QAction(this);
    fullScreenKey->setObjectName(QStringLiteral("FullScreenKey"));
    fullScreenKey->setShortcut(Qt::Key_F11);
    addAction(fullScreenKey);
    connectGuarded(fullScreenKey, &QAction::triggered, this, &TMainForm::toggleFullScreen);
    auto* closeKey = new QAction(this);
    closeKey->setObjectName(QStringLiteral("CloseKey"));
    closeKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(closeKey);
    connectGuarded(closeKey, &QAction::triggered, this, &QWidget::close);
}

void TMainForm::toggleFullScreen()
{
    // The picture lives on "View".
    if (!fullScreen_->active())
        PageControl->setCurrentWidget(TabView);
    fullScreen_->toggle();
}

void TMainForm::Copy1Click()
{
    Dataset& pix = Pix();
    if (pix.RecordCount() == 0)
        return;
    if (popupSource_ == Pic) {
        if (!Pic->hasPicture())
            return;
        QApplication::clipboard()->setImage(pictureForCopy(shownFile_, Pic->picture()));
    } else if (popupSource_ == PixThumbs) {
        // The picture under the mouse, which the right click made current.
        const QString file = recordFile(pix);
        QApplication::clipboard()->setImage(pictureForCopy(file, PixThumbs->loader()->thumbnail(file)));
    } else if (auto* grid = qobject_cast<CatalogueGrid*>(popupSource_.data())) {
        const Field field = grid->pixModel()->fieldOf(grid->currentColumn());
        QApplication::clipboard()->setText(pix.field(field).AsString());
    }
}

void TMainForm::Thumbs1Click()
{
    // The setting leads and the check mark follows, as for Trash1.
    settings.ThumbsStr = isOn(settings.ThumbsStr) ? QStringLiteral("No") : QStringLiteral("Yes");
    showThumbnailSize();
}

void TMainForm::showThumbnailSize()
{
    Thumbs1->setChecked(isOn(settings.ThumbsStr));
    thumbnails_->setSize(isOn(settings.ThumbsStr) ? ThumbnailSize::Large : ThumbnailSize::Normal);
    PixThumbs->sizeChanged();
}

void TMainForm::Fwd1Click() { slideshow_->start(Slideshow::Direction::Forward, Elapsed->text()); }

void TMainForm::RevClick() { slideshow_->start(Slideshow::Direction::Backward, Elapsed->text()); }

void TMainForm::Stop1Click() { slideshow_->stop(); }

void TMainForm::TimerNextTimer() { slideshow_->step(Slideshow::Direction::Forward); }

void TMainForm::TimerBackTimer() { slideshow_->step(Slideshow::Direction::Backward); }

void TMainForm::ElapsedChange()
{
    const QString text = checkedStepText(Elapsed->text());
    if (text != Elapsed->text())
        Elapsed->setText(text);
}

void TMainForm::PixGridColExit()
{
    auto& look = searchModel_->look(PixGrid->currentColumn());
    look.background = colourFromText(settings.Grad3Str);
    look.titleFont.setBold(false);
    look.titleColour = Qt::black;
    searchModel_->looksChanged();
}

void TMainForm::PixGridColEnter()
{
    auto& look = searchModel_->look(PixGrid->currentColumn());
    look.background = colourFromText(settings.StartColStr);
    look.titleColour = Qt::red;
    look.titleFont.setBold(true);
    searchModel_->looksChanged();
    const QString file = recordFile(Pix());
    EdDir->setText(file);
    Header1->setCaption(file);
}

void TMainForm::PixGridTitleClick()
{
    Dataset& pix = Pix();
    const qint64 ref = pix.RecordCount() > 0 ? pix.field(Field::Ref).AsInteger() : 0;
    pix.SetIndexFieldNames(fieldName(searchModel_->fieldOf(PixGrid->currentColumn())));
    if (ref != 0)
        pix.Locate(ref);
}

void TMainForm::chooseColour(QString& setting, bool needsRestart)
{
    if (const auto colour = dialogs().chooseColour())
        setting = colourToText(*colour);
    if (needsRestart)
        dialogs().notice(QStringLiteral("This colour change require a re-start"));
    ApplyColours();
}

void TMainForm::Colour1Click() { chooseColour(settings.Grad1Str, false); }
void TMainForm::Colour2Click() { chooseColour(settings.Grad2Str, false); }
void TMainForm::GridColourClick() { chooseColour(settings.Grad3Str, true); }
void TMainForm::GridAlt1Click() { chooseColour(settings.Grad4Str, true); }
void TMainForm::GridHighlight1Click() { chooseColour(settings.StartColStr, true); }

void TMainForm::ApplyColours()
{
    // In this order, each text read where it is used: an unreadable colour
    // stops the painting there, and the error reaches the log.
    GradientPanel* const panels[] = {Header1, Header2, Footer1, Footer2};
    for (auto* panel : panels)
        panel->setStartColour(colourFromText(settings.Grad1Str));
    for (auto* panel : panels)
        panel->setEndColour(colourFromText(settings.Grad2Str));
    for (PixTableModel* model : {searchModel_, viewModel_}) {
        for (int column = 0; column < model->columnCount(); ++column)
            model->look(column).background = colourFromText(settings.Grad3Str);
        model->looksChanged();
    }
    for (QWidget* widget : {static_cast<QWidget*>(Elapsed), Panel1, static_cast<QWidget*>(SHT),
                            static_cast<QWidget*>(PixThumbs)})
        setBackground(widget, colourFromText(settings.Grad3Str));
}
