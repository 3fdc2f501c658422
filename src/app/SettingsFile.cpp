#include "app/SettingsFile.h"

#include "toolkit/Dialogs.h"
#include "core/Error.h"
#include "core/IniFile.h"
#include "core/IntegerText.h"

#include <array>

namespace fotarium {

namespace {

constexpr QStringView section = u"Detail";

struct Key {
    QStringView name;
    QString Settings::*field;
};

// The order in which the keys are read and written.
const std::array<Key, 14> keys{{
    {u"AutoSizeStr", &Settings::AutoSizeStr},
    {u"AutoCentreStr", &Settings::AutoCentreStr},
    {u"AutoFooterStr", &Settings::AutoFooterStr},
    {u"DateFormat", &Settings::DateFormat},
    {u"ElapseStr", &Settings::ElapseStr},
    {u"FolderStr", &Settings::FolderStr},
    {u"Grad1Str", &Settings::Grad1Str},
    {u"Grad2Str", &Settings::Grad2Str},
    {u"Grad3Str", &Settings::Grad3Str},
    {u"Grad4Str", &Settings::Grad4Str},
    {u"StartColStr", &Settings::StartColStr},
    {u"Mask", &Settings::Mask},
    {u"SameStr", &Settings::SameStr},
    {u"SrchF", &Settings::SrchF},
}};

// Switches of our own beyond those keys, written only when on or when the
// file holds them already, so that a file that never had them keeps exactly
// the keys above.
const std::array<Key, 2> switches{{
    {u"TrashStr", &Settings::TrashStr},
    {u"ThumbsStr", &Settings::ThumbsStr},
}};

// Written likewise only once folders were chosen.
constexpr QStringView ReferenceFoldersKey = u"RefFoldersStr";

} // namespace

void readSettings(const IniFile& ini, Settings& settings)
{
    const Settings defaults;
    for (const Key& key : keys) {
        // SrchF keeps what it holds when the file has none.
        const QString& fallback = key.field == &Settings::SrchF ? settings.SrchF : defaults.*key.field;
        settings.*key.field = ini.readString(section, key.name, fallback);
    }
    for (const Key& key : switches)
        settings.*key.field = ini.readString(section, key.name, defaults.*key.field);
    settings.RefFoldersStr = ini.readString(section, ReferenceFoldersKey, defaults.RefFoldersStr);
    if (settings.Mask.isEmpty() || settings.Mask == QLatin1String("*.JPG"))
        settings.Mask = QStringLiteral("0");
}

QString loadSettingsFile(const QString& path, Settings& settings, Dialogs& dialogs)
{
    IniFile ini(path);
    QString why;
    try {
        ini.read();
    } catch (const Error& error) {
        why = error.message();
        dialogs.error(QStringLiteral("Exception : Failed to load from IniFile."));
    }
    readSettings(ini, settings);
    return why;
}

int maskEntryIndex(const QString& mask, int entryCount)
{
    const qint32 index = integerFromText(mask);
    return index >= 0 && index < entryCount ? index : -1;
}

void writeSettings(IniFile& ini, Settings& settings, const QString& elapsedText)
{
    settings.ElapseStr = elapsedText;
    // "Computer" is the shell tree's top, which is no folder.
    if (settings.FolderStr.isEmpty() || settings.FolderStr == QLatin1String("Computer"))
        settings.FolderStr = QStringLiteral("/");
    for (const Key& key : keys)
        ini.writeString(section, key.name, settings.*key.field);
    for (const Key& key : switches) {
        if (isOn(settings.*key.field) || ini.contains(section, key.name))
            ini.writeString(section, key.name, settings.*key.field);
    }
    if (!settings.RefFoldersStr.isEmpty() || ini.contains(section, ReferenceFoldersKey))
        ini.writeString(section, ReferenceFoldersKey, settings.RefFoldersStr);
}

void saveSettingsFile(const QString& path, Settings& settings, const QString& elapsedText)
{
    IniFile ini(path);
    try {
        ini.read();
    } catch (const Error& error) {
        // Writing over a file that could not be read would lose what it holds.
        throwWithReason(QStringLiteral("Unable to write to %1").arg(path), error.message());
    }
    writeSettings(ini, settings, elapsedText);
    ini.save();
}

QString normalisedDateFormat(const QString& dateFormat)
{
    return dateFormat == QLatin1String("mm/dd/yyyy") ? dateFormat : QStringLiteral("dd/mm/yyyy");
}

} // namespace fotarium
