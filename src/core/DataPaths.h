// Where the catalogue and the settings live: one fixed data folder per user,
// $XDG_DATA_HOME/Fotarium/Data/ (by default ~/.local/share/Fotarium/Data/).
#pragma once

#include <QString>

namespace fotarium {

QString dataFolder();        // with a trailing "/"
QString databaseFileName();  // dataFolder() + "Fotarium.db"
QString settingsFileName();  // dataFolder() + "Fotarium.Ini"
QString cacheFolder();       // $XDG_CACHE_HOME/Fotarium/ (by default ~/.cache/Fotarium/)
QString stateFolder();       // $XDG_STATE_HOME/Fotarium/ (by default ~/.local/state/Fotarium/)

} // namespace fotarium
