// What the review of duplicates shows and changes: the groups the last
// searches found, each record of a group as it stands now, and the tags the
// user sets while looking at them. The window shows it; the catalogue and the
// groups file behind it are this interface's business, so the window can be
// shown and tested over groups held in memory.
#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace fotarium {

// Which search found a group.
enum class SearchKind { SameContent = 1, Similar = 2 };

// A line of the list of groups, as the search left it.
struct ReviewGroup {
    qint64 id = 0;
    SearchKind search = SearchKind::SameContent;
    QString keptName;        // the kept record's Name when the search ran
    QString keptFolder;      // the folder of the kept record's file
    int pictures = 0;        // records in the group, the kept one included
    qint64 freedBytes = 0;   // what deleting the group's tagged files would free
    int bitsApart = -1;      // "Similar ?": most fingerprint bits apart in the group; -1 otherwise
    int worstTile = -1;      // "Similar ?": the closer look's worst tile, 0..255; -1 otherwise
};

// How a record of a group stands now, against what the search saw.
enum class RecordState {
    Present, // as the search saw it
    Changed, // its Path or Name is not what the search saw
    Deleted, // no record with its Ref any more
};

// One record of a group, now.
struct ReviewRecord {
    qint64 ref = 0;
    QString file;              // Path and Name now (as the search saw them when deleted)
    qint64 sizeAtSearch = 0;   // the file's length when the search read it
    bool tagged = false;       // Tag is exactly "y" now
    bool keptBySearch = false; // the record the search kept
    bool underReference = false; // its folder lies below a reference folder: never tagged
    RecordState state = RecordState::Present;
};

class DuplicateReview {
public:
    virtual ~DuplicateReview() = default;

    // Why no groups can be shown (the groups file is gone, foreign or
    // unreadable); empty when the groups are there.
    virtual QString problem() const = 0;
    // Every group of both searches, in the order they were found.
    virtual const std::vector<ReviewGroup>& groups() const = 0;
    // The records of one group, the kept one first, each read anew.
    virtual std::vector<ReviewRecord> records(qint64 group) = 0;

    // "Keep this one": untags ref and tags the group's other records but
    // those below a reference folder. Each change is one committed change.
    // Throws Error with the message the user reads when a change cannot be
    // stored; the changes stored before it stay.
    virtual void keep(qint64 group, qint64 ref) = 0;
    // "Tag" and "Untag" of one record: one committed change.
    virtual void setTagged(qint64 ref, bool tagged) = 0;
};

} // namespace fotarium
