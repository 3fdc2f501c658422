/*
 * Turns the stored result of a duplicate search into something a user can look through and act on.
 * The groups are copied out of the store once, at construction, into summary lines and member
 * lists that do not change afterwards. Asking for one group's records looks each member up in the
 * catalogue by its Ref and compares what is there now with what the search saw. Keeping a record
 * goes through that same fresh look before any tag is written, so its choices rest on the
 * catalogue and not on the copy.
 */
#include "duplicates/CatalogueReview.h"

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/RecordWalk.h"
#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "catalogue/TagCommands.h"
#include "core/Error.h"
#include "duplicates/GroupStore.h"
#include "duplicates/KeepRules.h"

#include <unordered_map>

namespace fotarium {

namespace {

// The root folder keeps its slash: "/home/pix/a.jpg" gives "/home/pix", while "/a.jpg", whose last
// slash is at 0, gives "/" and not an empty text.
QString folderOf(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(u'/');
    return slash > 0 ? file.left(slash) : QStringLiteral("/");
}

// groups_ and members_ are filled in step, one entry each per stored group, and places_ maps a
// group's id to its index in members_. Nothing is added after the constructor, so the pointers
// from membersOf stay valid as long as the object.
class CatalogueReview : public DuplicateReview {
public:
    CatalogueReview(Dataset& pix, GroupStore& store, const QStringList& referenceFolders)
        : pix_(pix), references_(referenceFolders)
    {
        std::vector<StoredGroup> stored = store.groups();
        // A problem of the store is reported only when it yields no groups; if some came through,
        // they are shown and problem_ stays empty.
        if (stored.empty() && !store.problem().isEmpty())
            problem_ = QStringLiteral("The groups of the last searches are gone: %1").arg(store.problem());
        groups_.reserve(stored.size());
        for (StoredGroup& group : stored) {
            ReviewGroup line;
            line.id = group.id;
            line.search = group.search;
            line.pictures = int(group.members.size());
            line.bitsApart = group.search == SearchKind::Similar ? group.bitsApart : -1;
            line.worstTile = group.search == SearchKind::Similar ? group.worstTile : -1;
            for (const StoredMember& member : group.members) {
                if (member.role == MemberRole::Kept) {
                    line.keptName = member.name;
                    line.keptFolder = folderOf(member.path + member.name);
                } else if (member.role == MemberRole::TaggedBySearch) {
                    // Only members the search tagged count here: a kept file of 5 MB with tagged
                    // ones of 3 MB and 4 MB gives 7 MB. Members with another role still count in
                    // pictures.
                    line.freedBytes += member.size;
                }
            }
            // The size before the push is the index the members are about to get. They are moved
            // away on the next line, so whatever the summary needs from them must be read above.
            places_[group.id] = members_.size();
            members_.push_back(std::move(group.members));
            groups_.push_back(std::move(line));
        }
    }

    QString problem() const override { return problem_; }
    const std::vector<ReviewGroup>& groups() const override { return groups_; }

    std::vector<ReviewRecord> records(qint64 group) override
    {
        std::vector<ReviewRecord> result;
        const std::vector<StoredMember>* members = membersOf(group);
        // An unknown group gives an empty list, which also makes keep do nothing for it.
        if (!members)
            return result;
        Statement& read = pix_.database().cached(QStringLiteral("SELECT Path, Name, Tag FROM MyPics WHERE Ref = ?1"));
        for (const StoredMember& member : *members) {
            ReviewRecord record;
            record.ref = member.ref;
            record.sizeAtSearch = member.size;
            record.keptBySearch = member.role == MemberRole::Kept;
            // This stands for a deleted record; a row that is found replaces it below with the
            // current path.
            record.file = member.path + member.name;
            {
                // One cached statement serves all members, so this scope ends each lookup before
                // the next one binds its Ref.
                StatementReset reset(read);
                read.bind(1, member.ref);
                if (!read.step()) {
                    record.state = RecordState::Deleted;
                } else {
                    const QString path = read.textAt(0);
                    const QString name = read.textAt(1);
                    record.tagged = read.textAt(2) == TagMark;
                    record.state = path == member.path && name == member.name ? RecordState::Present : RecordState::Changed;
                    record.file = path + name;
                }
            }
            // Judged by where the file is now, so a record moved below a reference folder since
            // the search counts as being there.
            record.underReference = references_.holdsFile(record.file);
            result.push_back(std::move(record));
        }
        return result;
    }

    void keep(qint64 group, qint64 ref) override
    {
        // Read anew: a record deleted or changed since the search is left as
        // it is, since it may no longer be a copy; one below a reference
        // folder is never tagged.
        for (const ReviewRecord& record : records(group)) {
            // The list is complete before the first write, so no lookup is still under way while
            // tags are stored. The chosen record is untagged whatever its state; the conditions
            // below apply to the others alone.
            if (record.ref == ref)
                store(ref, false);
            else if (record.state == RecordState::Present && !record.underReference)
                store(record.ref, true);
        }
    }

    void setTagged(qint64 ref, bool tagged) override { store(ref, tagged); }

private:
    const std::vector<StoredMember>* membersOf(qint64 group) const
    {
        const auto found = places_.find(group);
        return found == places_.end() ? nullptr : &members_[found->second];
    }

    void store(qint64 ref, bool tagged)
    {
        storeTagByRef(pix_, ref, tagged ? TagMark : QString());
    }

    Dataset& pix_;
    ReferenceFolders references_;
    QString problem_;
    std::vector<ReviewGroup> groups_;
    std::vector<std::vector<StoredMember>> members_;
    std::unordered_map<qint64, std::size_t> places_;
};

} // namespace

std::unique_ptr<DuplicateReview> openDuplicateReview(Dataset& pix, GroupStore& store, const QStringList& referenceFolders)
{
    return std::make_unique<CatalogueReview>(pix, store, referenceFolders);
}

} // namespace fotarium
