// The groups the last searches for duplicates found, kept for the review in
// an SQLite file of our own beside the fingerprint cache
// ($XDG_CACHE_HOME/Fotarium/Groups.db), per catalogue (its path, device and
// inode: the groups of another catalogue are never shown), until the next
// search of the same kind on it. Each group holds its kept record, the
// records the search tagged and those it found tagged or left alone, each
// with what tells later whether it was deleted or changed (Ref, Path and
// Name at search time, the file's length). The file is opened as every file
// of ours in the cache folder (OwnSqliteFile); when it cannot be used the
// groups of this run's searches are kept in memory, and problem() says why.
#pragma once

#include "duplicates/DuplicateReview.h"

#include <QString>

#include <memory>
#include <vector>

namespace fotarium {

class OwnSqliteFile;
struct TagPlan;

struct CatalogueIdentity {
    QString path; // canonical where it can be
    quint64 device = 0;
    quint64 inode = 0;
};

// The catalogue file's identity, through links.
CatalogueIdentity identifyCatalogue(const QString& fileName);

enum class MemberRole { Kept = 0, TaggedBySearch = 1, LeftAlone = 2 };

struct StoredMember {
    qint64 ref = 0;
    QString path; // when the search ran
    QString name;
    qint64 size = 0;
    MemberRole role = MemberRole::LeftAlone;
};

struct StoredGroup {
    qint64 id = 0;
    SearchKind search = SearchKind::SameContent;
    int bitsApart = -1;
    int worstTile = -1;
    std::vector<StoredMember> members; // the kept one first
};

class GroupStore {
public:
    GroupStore(const QString& fileName, CatalogueIdentity catalogue);
    ~GroupStore();
    GroupStore(const GroupStore&) = delete;
    GroupStore& operator=(const GroupStore&) = delete;

    // $XDG_CACHE_HOME/Fotarium/Groups.db (~/.cache when unset).
    static QString defaultFileName();

    // Why the file is not used this run (or was made anew); empty when all is well.
    QString problem() const;

    // Replaces the catalogue's groups of the plan's search by the plan's.
    void replace(const TagPlan& plan);
    // The catalogue's groups of both searches, in the order they were found.
    std::vector<StoredGroup> groups();

private:
    void replaceInFile(const TagPlan& plan);
    std::vector<StoredGroup> groupsInFile();
    qint64 catalogueId(bool make);

    std::unique_ptr<OwnSqliteFile> file_;
    CatalogueIdentity catalogue_;
    std::vector<StoredGroup> memory_; // when the file is not used
    qint64 nextMemoryId_ = 1;
};

} // namespace fotarium
