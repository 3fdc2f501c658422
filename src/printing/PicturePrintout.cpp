#include "printing/PicturePrintout.h"

#include "toolkit/ColourText.h"
#include "toolkit/ReportPreview.h"
#include "toolkit/Dialogs.h"
#include "core/Settings.h"
#include "picture/PictureDecoder.h"

namespace fotarium {

PicturePrintout::PicturePrintout(const Settings& settings, const QString& resourceFolder, Dialogs& dialogs)
    : RptPix(colourFromText), settings_(settings), resourceFolder_(resourceFolder), dialogs_(dialogs)
{
    RptPix.onPreview = [this] { RptPixPreview(); };
    RptPix.onBeforePrint = [this](ReportComponent& component) { RptPixBeforePrint(component); };
}

void PicturePrintout::print(bool pictureOnDisplay, const QString& pictureFile)
{
    if (!pictureOnDisplay) {
        dialogs_.notice(QStringLiteral("No Picture to Display !"));
        return;
    }
    RptPix.loadFromFile(resourceFolder_ + QStringLiteral("RptPix.fr3"));
    // Both are needed by the events; a layout without them is refused before
    // anything is shown.
    RptPix.picture(QStringLiteral("Pic"));
    RptPix.band(QStringLiteral("PageFooter"));
    // Read from the file again, never taken from the screen, and decoded once
    // for the whole layout.
    picture_ = decodePicture(pictureFile);
    showPreview(RptPix, dialogs_);
}

void PicturePrintout::RptPixPreview()
{
    ReportPicture& pic = RptPix.picture(QStringLiteral("Pic"));
    pic.fit.autoSize = isOn(settings_.AutoSizeStr);
    pic.fit.centre = isOn(settings_.AutoCentreStr);
}

void PicturePrintout::RptPixBeforePrint(ReportComponent&)
{
    ReportPicture& pic = RptPix.picture(QStringLiteral("Pic"));
    pic.picture = picture_;
    if (isOn(settings_.AutoCentreStr))
        pic.fit.centre = true;
    else
        pic.fit.autoSize = isOn(settings_.AutoSizeStr);
    RptPix.band(QStringLiteral("PageFooter")).visible = isOn(settings_.AutoFooterStr);
}

} // namespace fotarium
