// The picture printout: the picture on display laid out on an A4 page through
// the layout "RptPix.fr3" in the resource folder, shown in the print preview, with
// the auto-size, auto-centre and footer switches applied.
#pragma once

#include "report/Report.h"

#include <QImage>

namespace fotarium {

class Dialogs;
struct Settings;

class PicturePrintout {
public:
    // resourceFolder ends with "/"; the settings are read at each print.
    PicturePrintout(const Settings& settings, const QString& resourceFolder, Dialogs& dialogs);

    // "No Picture to Display !" when no picture is on display; otherwise reads
    // the layout afresh, decodes the picture file (the one Header1's caption
    // names), and shows the page. Throws Error, before any preview opens, when
    // the layout is missing or lacks "Pic" or "PageFooter", or the picture
    // cannot be decoded.
    void print(bool pictureOnDisplay, const QString& pictureFile);

    // The report's events.
    void RptPixPreview();
    void RptPixBeforePrint(ReportComponent& component);

    Report RptPix;

private:
    const Settings& settings_;
    QString resourceFolder_;
    Dialogs& dialogs_;
    QImage picture_;
};

} // namespace fotarium
