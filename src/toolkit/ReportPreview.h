// Showing a report in the print preview through the dialogs seam.
#pragma once

namespace fotarium {

class Dialogs;
class Report;

// Lays every page out first and only then opens the modal preview, so that an
// error while laying out shows nothing.
void showPreview(Report& report, Dialogs& dialogs);

} // namespace fotarium
