/*
 * Turns a search's plan into stored groups and keeps them per catalogue, in an SQLite file while
 * that can be used and in memory otherwise. Both replace() and groups() try the file as long as
 * db() is not null; an Error makes them give the file up, which closes it, so that later calls go
 * straight to memory. Writing runs in one transaction that replaces the groups of one search kind
 * and leaves the other kind alone. Reading joins groups with members and rebuilds the list from
 * rows sorted by group and place.
 */
#include "duplicates/GroupStore.h"

#include "catalogue/Statement.h"
#include "core/Error.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/OwnSqliteFile.h"
#include "duplicates/TagPlan.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace fotarium {

namespace {

// Marks the file as ours ("FtGr" in ASCII).
constexpr int ApplicationId = 0x46744772;
// Must be raised whenever the tables below change: OwnSqliteFile drops the tables of a file of
// ours with another version and makes them anew, and the groups in it are lost.
constexpr int GroupsVersion = 1;

OwnFileLayout groupsLayout()
{
    OwnFileLayout layout;
    layout.what = QStringLiteral("The groups file");
    layout.applicationId = ApplicationId;
    layout.version = GroupsVersion;
    // No foreign keys tie the tables together, so whoever deletes groups must delete their members
    // too. Members are stored by (groupId, place) without a rowid, which keeps a group's records
    // together and in order.
    layout.create = {
        QStringLiteral("CREATE TABLE catalogues (id INTEGER PRIMARY KEY, path TEXT NOT NULL, device INTEGER NOT NULL,"
                       " inode INTEGER NOT NULL, UNIQUE (path, device, inode))"),
        QStringLiteral("CREATE TABLE groups (id INTEGER PRIMARY KEY, catalogue INTEGER NOT NULL, search INTEGER NOT NULL,"
                       " bitsApart INTEGER NOT NULL, worstTile INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX groupsOfCatalogue ON groups (catalogue, search)"),
        QStringLiteral("CREATE TABLE members (groupId INTEGER NOT NULL, place INTEGER NOT NULL, ref INTEGER NOT NULL,"
                       " path TEXT NOT NULL, name TEXT NOT NULL, size INTEGER NOT NULL, role INTEGER NOT NULL,"
                       " PRIMARY KEY (groupId, place)) WITHOUT ROWID"),
    };
    return layout;
}

void exec(sqlite3* db, const QString& sql)
{
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

StoredMember member(const PlannedRecord& record, MemberRole role)
{
    return {record.ref, record.path, record.name, record.seen.size(), role};
}

// The plan's groups, each its kept record first.
std::vector<StoredGroup> groupsOf(const TagPlan& plan)
{
    std::vector<StoredGroup> groups;
    groups.reserve(plan.groupCount() + plan.untouchedCount());
    for (std::size_t group = 0; group < plan.groupCount(); ++group) {
        StoredGroup stored;
        stored.search = plan.search;
        // A plan may hold fewer looks than groups; a group without one keeps -1 for both measures.
        if (group < plan.looks.size()) {
            stored.bitsApart = plan.looks[group].bitsApart;
            stored.worstTile = plan.looks[group].worstTile;
        }
        // The order of these pushes becomes the place column in the file, so the kept record has
        // to go in first: place 0.
        stored.members.push_back(member(plan.kept(group), MemberRole::Kept));
        for (const PlannedRecord& record : plan.toTag(group))
            stored.members.push_back(member(record, MemberRole::TaggedBySearch));
        for (const PlannedRecord& record : plan.leftAloneIn(group))
            stored.members.push_back(member(record, MemberRole::LeftAlone));
        groups.push_back(std::move(stored));
    }
    // Those with nothing left to tag, all left alone but the kept one.
    for (std::size_t group = 0; group < plan.untouchedCount(); ++group) {
        StoredGroup stored;
        stored.search = plan.search;
        // Unlike looks above, untouchedLooks is read without a check and must hold an entry for
        // each untouched group.
        stored.bitsApart = plan.untouchedLooks[group].bitsApart;
        stored.worstTile = plan.untouchedLooks[group].worstTile;
        const std::span<const PlannedRecord> records = plan.untouchedGroup(group);
        // An untouched group must hold at least one record, its first being the kept one.
        stored.members.push_back(member(records.front(), MemberRole::Kept));
        for (const PlannedRecord& record : records.subspan(1))
            stored.members.push_back(member(record, MemberRole::LeftAlone));
        groups.push_back(std::move(stored));
    }
    return groups;
}

} // namespace

CatalogueIdentity identifyCatalogue(const QString& fileName)
{
    CatalogueIdentity identity;
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist; the absolute path then stands
    // in, with links unresolved.
    identity.path = canonical.isEmpty() ? QFileInfo(fileName).absoluteFilePath() : canonical;
    struct stat status {};
    // stat follows links, so two links to one catalogue give the same device and inode. When it
    // fails both stay 0, and the identity rests on the path.
    if (::stat(QFile::encodeName(fileName).constData(), &status) == 0) {
        identity.device = quint64(status.st_dev);
        identity.inode = quint64(status.st_ino);
    }
    return identity;
}

// A file that cannot be used does not make this throw an Error: OwnSqliteFile keeps the reason and
// leaves db() null, and the store works from memory.
GroupStore::GroupStore(const QString& fileName, CatalogueIdentity catalogue)
    : file_(std::make_unique<OwnSqliteFile>(fileName, groupsLayout())), catalogue_(std::move(catalogue))
{
}

// Defined here because the header only declares OwnSqliteFile, and unique_ptr needs the whole type
// to delete it.
GroupStore::~GroupStore() = default;

QString GroupStore::defaultFileName()
{
    return FingerprintCache::cacheFolder() + QStringLiteral("Groups.db");
}

QString GroupStore::problem() const
{
    if (file_->problem().isEmpty())
        return {};
    // A problem with the database still open means that a damaged file was set aside and a new one
    // is in use, so nothing is said about memory.
    return file_->db() ? file_->problem()
                       : file_->problem() + QStringLiteral("; the groups of this run's searches are kept in memory only");
}

void GroupStore::replace(const TagPlan& plan)
{
    // A cancelled search leaves the groups of the last complete one in place.
    if (plan.cancelled)
        return;
    if (file_->db()) {
        try {
            replaceInFile(plan);
            return;
        } catch (const Error& error) {
            // Has to come before giveUp(), which closes the database. Its result is ignored, since
            // there is nothing to roll back when BEGIN itself failed. The plan then goes to memory
            // below, so it is not lost with the file.
            sqlite3_exec(file_->db(), "ROLLBACK", nullptr, nullptr, nullptr);
            file_->giveUp(error);
        }
    }
    // Groups of the other search kind stay. Ids in memory count up from 1 on their own and are not
    // reused within the run.
    std::erase_if(memory_, [&](const StoredGroup& group) { return group.search == plan.search; });
    for (StoredGroup& group : groupsOf(plan)) {
        group.id = nextMemoryId_++;
        memory_.push_back(std::move(group));
    }
}

std::vector<StoredGroup> GroupStore::groups()
{
    if (file_->db()) {
        try {
            return groupsInFile();
        } catch (const Error& error) {
            file_->giveUp(error);
        }
    }
    return memory_;
}

// Finds the catalogue's row by path, device and inode together, so a file put in another's place
// under the same path gets a row of its own if its inode differs. With make false nothing is
// written, and -1 says that the catalogue is not known.
qint64 GroupStore::catalogueId(bool make)
{
    sqlite3* db = file_->db();
    Statement find(db, QStringLiteral("SELECT id FROM catalogues WHERE path = ?1 AND device = ?2 AND inode = ?3"));
    find.bind(1, catalogue_.path);
    // SQLite integers are signed, so a value above the signed range turns negative, the largest
    // one into -1. The insert below casts the same way, so the lookup still matches.
    find.bind(2, qint64(catalogue_.device));
    find.bind(3, qint64(catalogue_.inode));
    if (find.step())
        return find.int64At(0);
    if (!make)
        return -1;
    Statement add(db, QStringLiteral("INSERT INTO catalogues (path, device, inode) VALUES (?1, ?2, ?3)"));
    add.bind(1, catalogue_.path);
    add.bind(2, qint64(catalogue_.device));
    add.bind(3, qint64(catalogue_.inode));
    add.run();
    return sqlite3_last_insert_rowid(db);
}

void GroupStore::replaceInFile(const TagPlan& plan)
{
    sqlite3* db = file_->db();
    // All or nothing: a review never sees half a search's groups.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    // Looked up inside the transaction: BEGIN IMMEDIATE already holds the write lock, so two runs
    // cannot both find the catalogue missing and add it.
    const qint64 catalogue = catalogueId(true);
    const qint64 search = qint64(plan.search);
    {
        // Members go first, because the subquery finds them through the groups rows. The other way
        // round they would stay behind, and a new group given a freed id would collide with them
        // on (groupId, place).
        Statement members(db, QStringLiteral("DELETE FROM members WHERE groupId IN"
                                             " (SELECT id FROM groups WHERE catalogue = ?1 AND search = ?2)"));
        members.bind(1, catalogue);
        members.bind(2, search);
        members.run();
        Statement groups(db, QStringLiteral("DELETE FROM groups WHERE catalogue = ?1 AND search = ?2"));
        groups.bind(1, catalogue);
        groups.bind(2, search);
        groups.run();
    }
    Statement addGroup(db, QStringLiteral("INSERT INTO groups (catalogue, search, bitsApart, worstTile) VALUES (?1, ?2, ?3, ?4)"));
    Statement addMember(db, QStringLiteral("INSERT INTO members (groupId, place, ref, path, name, size, role)"
                                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    for (const StoredGroup& group : groupsOf(plan)) {
        addGroup.bind(1, catalogue);
        addGroup.bind(2, search);
        addGroup.bind(3, qint64(group.bitsApart));
        addGroup.bind(4, qint64(group.worstTile));
        addGroup.run();
        // Read right after the group's insert, while the last rowid is still that group's; the
        // members below are tied to it.
        const qint64 id = sqlite3_last_insert_rowid(db);
        qint64 place = 0;
        for (const StoredMember& stored : group.members) {
            addMember.bind(1, id);
            addMember.bind(2, place++);
            addMember.bind(3, stored.ref);
            // The columns are NOT NULL, so a null string is replaced by an empty one.
            addMember.bind(4, stored.path.isNull() ? QStringLiteral("") : stored.path);
            addMember.bind(5, stored.name.isNull() ? QStringLiteral("") : stored.name);
            addMember.bind(6, stored.size);
            addMember.bind(7, qint64(stored.role));
            addMember.run();
        }
    }
    // Reached only when no statement threw; otherwise replace() rolls everything back and the
    // former groups remain in the file.
    exec(db, QStringLiteral("COMMIT"));
}

std::vector<StoredGroup> GroupStore::groupsInFile()
{
    std::vector<StoredGroup> groups;
    const qint64 catalogue = catalogueId(false);
    if (catalogue < 0)
        return groups;
    // Sorting by group id brings the rows of one group together, which the loop relies on. SQLite
    // normally gives a new row an id above the largest present, so the order of ids is also the
    // order of storing.
    Statement rows(file_->db(), QStringLiteral("SELECT g.id, g.search, g.bitsApart, g.worstTile, m.ref, m.path, m.name, m.size, m.role"
                                               " FROM groups g JOIN members m ON m.groupId = g.id"
                                               " WHERE g.catalogue = ?1 ORDER BY g.id, m.place"));
    rows.bind(1, catalogue);
    while (rows.step()) {
        const qint64 id = rows.int64At(0);
        // A change of id starts the next group: rows with ids 4, 4, 4, 7, 7 make a group of three
        // and one of two.
        if (groups.empty() || groups.back().id != id) {
            const qint64 search = rows.int64At(1);
            // A search value other than Similar reads as SameContent, and below a role other than
            // 0 or 1 reads as LeftAlone, the role that does not claim the search tagged the
            // record.
            groups.push_back({id, search == qint64(SearchKind::Similar) ? SearchKind::Similar : SearchKind::SameContent,
                              int(rows.int64At(2)), int(rows.int64At(3)), {}});
        }
        const qint64 role = rows.int64At(8);
        groups.back().members.push_back({rows.int64At(4), rows.textAt(5), rows.textAt(6), rows.int64At(7),
                                         role == 0 ? MemberRole::Kept : role == 1 ? MemberRole::TaggedBySearch : MemberRole::LeftAlone});
    }
    return groups;
}

} // namespace fotarium
