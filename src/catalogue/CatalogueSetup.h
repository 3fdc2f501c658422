// The set-up step that makes an empty catalogue: the program itself never
// creates the catalogue or changes its schema or journal mode.
#pragma once

#include <QString>

namespace fotarium {

// Makes the folder and the file with an empty MyPics table in WAL journal
// mode, and returns true. A file (or anything else) already at that path is
// left untouched, and the result is false. Throws Error on failure, leaving
// no half-made catalogue behind.
bool createEmptyCatalogue(const QString& fileName);

} // namespace fotarium
