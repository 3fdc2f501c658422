// The settings held in memory for the whole run, named by their keys in the
// settings file. Every value is text, exactly as it is read and written.
#pragma once

#include <QString>

namespace fotarium {

struct Settings {
    QString AutoSizeStr = QStringLiteral("Yes");
    QString AutoCentreStr = QStringLiteral("No");
    QString AutoFooterStr = QStringLiteral("No");
    QString DateFormat = QStringLiteral("dd/mm/yyyy");
    QString ElapseStr = QStringLiteral("2");
    QString FolderStr;
    QString Grad1Str = QStringLiteral("clBlue");
    QString Grad2Str = QStringLiteral("clLime");
    QString Grad3Str = QStringLiteral("$00BBFFFF");
    QString Grad4Str = QStringLiteral("$00FFCACA");
    QString StartColStr = QStringLiteral("clLime");
    QString Mask = QStringLiteral("0");
    QString SameStr = QStringLiteral("Yes");
    QString SrchF;
    // Beyond the fourteen keys of old: deleting moves files to the desktop's
    // trash when on.
    QString TrashStr = QStringLiteral("No");
    // The "Pictures" page shows thumbnails of 256 pixels in place of 128 when on.
    QString ThumbsStr = QStringLiteral("No");
    // The reference folders of the duplicate searches, whose files are kept
    // and never tagged by them: each percent-escaped, joined by ";"
    // (joinedFolders).
    QString RefFoldersStr;
};

// A Yes/No switch counts as on only when it is exactly "Yes".
inline bool isOn(const QString& value) { return value == QLatin1String("Yes"); }

} // namespace fotarium
