// Where Fotarium's files live. The catalogue and the settings: one fixed data
// folder per user, $XDG_DATA_HOME/Fotarium/Data/ (by default
// ~/.local/share/Fotarium/Data/). The layouts, the logo and the log: found
// from the executable's folder, so that the same program works from a build
// tree and from an installed prefix without a path compiled in.
#pragma once

#include <QString>

namespace fotarium {

QString dataFolder();        // with a trailing "/"
QString databaseFileName();  // dataFolder() + "Fotarium.db"
QString settingsFileName();  // dataFolder() + "Fotarium.Ini"

// $XDG_STATE_HOME/Fotarium/ (by default ~/.local/state/Fotarium/).
QString stateFolder();

// $XDG_CACHE_HOME/Fotarium/ (by default ~/.cache/Fotarium/): derived data of ours.
QString cacheFolder();

// executableFolder ends with "/", as the program folder does.

// Where "RptPix.fr3", "RptMsg.fr3" and "Logo.Jpg" are read, with a trailing
// "/": the executable's folder when it holds any of them (a build tree),
// otherwise <bin>/../share/fotarium/ when that exists (an installed program),
// otherwise the executable's folder again, so that an error names the place
// the build puts them.
QString resourceFolder(const QString& executableFolder);

// "fotarium.Log" beside the program when its folder may be written, otherwise
// in stateFolder(), which is then made if missing: an installed program
// cannot write into /usr/bin.
QString logFileName(const QString& executableFolder);

} // namespace fotarium
