// The help printout: a help text laid out through the layout "RptMsg.fr3"
// in the resource folder, with its first line as the heading, the logo
// "Logo.Jpg" once on the first page and a footer on every page.
#pragma once

#include "report/Report.h"

#include <QImage>

namespace fotarium {

class Dialogs;

class HelpPrintout {
public:
    // resourceFolder ends with "/".
    HelpPrintout(const QString& resourceFolder, Dialogs& dialogs);

    // Reads the layout afresh and the logo, then shows the pages in the print
    // preview. Throws Error, before any preview opens, when the layout is
    // missing or lacks "RptHead", "Msg", "RptGrad2" or "Picture1", or when the
    // logo cannot be decoded.
    void print(const QString& text);

    // The report's event.
    void RptMsgBeforePrint(ReportComponent& component);

    Report RptMsg;

private:
    QString resourceFolder_;
    Dialogs& dialogs_;
    QString text_;
    QImage logo_;
};

// The first line of a text, with its leading spaces (" HINTS :").
QString firstLine(const QString& text);

} // namespace fotarium
