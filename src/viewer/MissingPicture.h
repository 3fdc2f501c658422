// The question PixGridDblClick asks when the current record's file is gone.
#pragma once

#include <QString>

namespace fotarium {

class Dataset;
class Dialogs;
class Slideshow;

// Asks "<path> does not exist - Delete this file from database ?" with the
// slideshow paused while the question is open. Yes deletes the record that was
// current when the question was asked, the one whose path the box shows, and
// no file. With an empty list there is no record to delete, and Yes fails
// with the dataset's error.
void askRemoveMissingRecord(Dataset& pix, Dialogs& dialogs, Slideshow& show, const QString& path);

} // namespace fotarium
