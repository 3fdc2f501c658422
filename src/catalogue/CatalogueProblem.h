// Why the catalogue cannot be used, told to the user when the program cannot
// start with it: the set-up command helps only when the file is missing; for
// a file that is there, the cause is what the user needs.
#pragma once

#include <QString>

namespace fotarium {

struct CatalogueProblem {
    bool missing = false; // nothing at the path: the set-up command makes it
    QString cause;        // empty when the file looks usable
};

// Looks at the catalogue file without changing or creating anything: missing;
// not a regular file; empty; not an SQLite database; in a folder that may not
// be written (SQLite keeps its journal files beside it); locked by another
// program; without the table MyPics, or with a MyPics that lacks a column the
// program needs.
CatalogueProblem diagnoseCatalogue(const QString& fileName);

// The text shown and written to standard error when the program cannot start
// with its catalogue: the file, the cause (the diagnosis, or else the error
// met, failure), and the set-up command only when the file is missing.
QString catalogueStartError(const QString& fileName, const QString& failure, const QString& setupCommand);

} // namespace fotarium
