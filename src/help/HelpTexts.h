// The fixed texts of the Help menu, shown in the help window. Lines are
// separated by CR LF, as the texts have always been stored.
#pragma once

#include <QString>

namespace fotarium {

QString beginText();   // "Begin"
QString errorsText();  // "Errors"
QString gridsText();   // "Grids"
QString hintsText();   // "Hints", ending with two line breaks
// "Splash Screen" and "Windows Compatibility": built at each call with the
// running program's full file name and its folder (ending with "/").
QString windowsCompatibilityText(const QString& programFile, const QString& programFolder);

} // namespace fotarium
