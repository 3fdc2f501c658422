/*
 * Lays out a report, then hands the dialogs a callback that prints it onto a given printer.
 */
#include "toolkit/ReportPreview.h"

#include "report/Report.h"
#include "toolkit/Dialogs.h"

namespace fotarium {

void showPreview(Report& report, Dialogs& dialogs)
{
    report.layOut();
    dialogs.printPreview([&report](QPrinter& printer) { report.print(printer); });
}

} // namespace fotarium
