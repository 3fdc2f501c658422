// Loading the settings at start and saving them at close: the fourteen keys of
// section "Detail" of the settings file, in their fixed order, with their
// defaults and the rules for Mask, FolderStr and DateFormat; then TrashStr,
// which is written only when it is "Yes" or the file holds it already.
#pragma once

#include "core/Settings.h"

#include <QString>

namespace fotarium {

class Dialogs;
class IniFile;

// Fills every setting from the file at path; a missing key, or a missing file,
// gives the key's default (SrchF's default is the value settings holds before
// the read). When the file exists but cannot be read (or is too large, or is
// no regular file), shows "Exception : Failed to load from IniFile." through
// dialogs, goes on with the defaults and returns why, for the log; otherwise
// returns an empty text. A Mask of "*.JPG" or empty becomes "0"; any other
// Mask is kept as read (see maskEntryIndex). Throws nothing of its own.
[[nodiscard]] QString loadSettingsFile(const QString& path, Settings& settings, Dialogs& dialogs);

// The same from a file already read.
void readSettings(const IniFile& ini, Settings& settings);

// The entry of the file-type box that Mask selects: the whole number it holds,
// or -1 (no entry) when that is outside 0 .. entryCount - 1. Throws Error
// "'<Mask>' is not a valid integer value" when Mask is not a whole number.
int maskEntryIndex(const QString& mask, int entryCount);

// Writes every setting into the file at path, keeping everything else in it;
// ElapseStr is taken from elapsedText, the interval box's text as the user left
// it. An empty FolderStr, or "Computer", becomes "/" in settings and in the
// file. The file is created when missing, but not its folder. Throws Error
// "Unable to write to <path>" with the reason for the log (see
// throwWithReason); the file on disk is then as it was.
void saveSettingsFile(const QString& path, Settings& settings, const QString& elapsedText);

// The same into a file already read; the caller saves it.
void writeSettings(IniFile& ini, Settings& settings, const QString& elapsedText);

// The date order setting as each activation of the main window leaves it:
// "mm/dd/yyyy" stays, anything else becomes "dd/mm/yyyy".
QString normalisedDateFormat(const QString& dateFormat);

} // namespace fotarium
