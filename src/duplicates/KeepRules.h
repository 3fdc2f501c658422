// Which record of a group of duplicates is kept, by the rules a user expects:
// a record below a reference folder before any other (and never tagged);
// then, for "Same Content ?", the earliest DateTime, then the name without a
// copy mark, then "DateTime, Name" order; for "Similar ?", the most pixels,
// then the larger file, then as for "Same Content ?". Plain functions over
// plain values, so that the searches and the review share them.
#pragma once

#include "duplicates/DuplicateReview.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <limits>
#include <span>

namespace fotarium {

// What the rules look at of a record.
struct KeepFacts {
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();
    bool underReference = false;
    qint64 pixels = 0; // "Similar ?" only
    qint64 size = 0;   // "Similar ?" only
    qint64 time = NoTime; // DateTime in milliseconds since the epoch; NoTime, the least, for none
    QString name;      // Name as the record holds it, sub-folders included
    qint64 order = 0;  // its place in "DateTime, Name" order
};

// Whether `copy` is `original` with a copy mark added: " (copy)", " - Copy",
// "Copy of ", " (1)", "_1" and the like (each mark maybe more than once), or
// sub-folders put at its start, or both. Marks are matched without regard to
// letter case; the extension stays as it is.
bool isCopyName(QStringView copy, QStringView original);

// Whether the rules keep a before b.
bool keptBefore(SearchKind search, const KeepFacts& a, const KeepFacts& b);

// The one of the candidates the rules keep: each in turn takes the place of
// the one chosen so far when the rules keep it before that one. (A copy mark
// relates two names only, so this is a choice, not a sort.) The list must
// not be empty.
std::size_t chooseKept(SearchKind search, std::span<const KeepFacts> candidates);

// The reference folders, each resolved through links once; a file lies
// below one when its folder, resolved through links (once per distinct
// folder), is that folder or inside it. A folder that cannot be resolved
// (a disk not mounted) is taken as written, so that what may be below a
// reference folder is never tagged.
class ReferenceFolders {
public:
    ReferenceFolders() = default;
    explicit ReferenceFolders(const QStringList& folders);

    bool empty() const { return folders_.isEmpty(); }
    const QStringList& folders() const { return folders_; }
    // Whether the file at this absolute path lies below a reference folder.
    bool holdsFile(const QString& file) const;
    bool holdsFolder(const QString& folder) const;

private:
    QStringList folders_;  // as given
    QStringList resolved_; // each ending with "/"
    mutable QHash<QString, bool> known_; // by folder as the records name it
};

} // namespace fotarium
