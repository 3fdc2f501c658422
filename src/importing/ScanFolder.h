// The folder search: every file below a folder whose name matches a mask, as
// full paths in a repeatable order.
#pragma once

#include <QString>
#include <QStringList>

namespace fotarium {

// The folder with exactly one "/" at its end ("/" stays "/"): the start of
// every path found in it, and the Path of the records made for them.
QString folderPrefix(const QString& folder);

// Lists the full paths of the files in folder whose names match mask ("*" and
// "?", letter case ignored), hidden ones included, sorted by name; with
// subFolders, then searches each sub-folder in name order, depth first,
// leaving out hidden folders (a name beginning with ".") and folders reached
// through a symbolic link. A linked file is listed like a file.
//
// The folder is created, with its missing parents, when it does not exist; if
// that fails nothing is found. A folder inside the tree that cannot be read is
// passed over. An empty folder text throws Error.
QStringList ScanFolder(const QString& folder, const QString& mask, bool subFolders);

} // namespace fotarium
