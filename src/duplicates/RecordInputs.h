// The records a search for duplicates works on, copied out of the dataset so
// that the catalogue stays free to use while the search runs. Packed, because
// a catalogue may hold a million records: each record's texts are an index
// into the distinct folders and a slice of one array of names in UTF-8, with
// no object on the heap of its own.
#pragma once

#include "catalogue/StoredDateTime.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

namespace fotarium {

// Whether one name in UTF-8 comes before another as QString orders them, by
// their UTF-16 units: a character beyond U+FFFF comes before one from U+E000
// to U+FFFF, unlike in the order of their UTF-8 bytes.
bool comesBeforeAsUtf16(std::string_view a, std::string_view b);

class Dataset;

// One catalogue record as a search for duplicates needs it.
struct RecordInput {
    qint64 ref = 0;
    QString file; // Path followed by Name
    QDateTime dateTime;
    QString name;
    bool tagged = false;
};

class RecordInputs {
public:
    RecordInputs() = default;
    // From whole records, whose files end with their names.
    RecordInputs(const std::vector<RecordInput>& records); // NOLINT(google-explicit-constructor): a list converts as it is

    void reserve(std::size_t count);
    void add(qint64 ref, const QString& path, const QString& name, const QDateTime& dateTime, bool tagged);
    // The same from the list's own UTF-8 texts and wall-clock moment, with
    // no text or time converted on the way (a million records wait for it).
    void add(qint64 ref, QByteArrayView path, QByteArrayView name, std::optional<StoredMoment> moment, bool tagged);

    std::size_t size() const { return refs_.size(); }
    qint64 ref(std::size_t record) const { return refs_[record]; }
    bool tagged(std::size_t record) const { return tagged_[record] != 0; }
    QString file(std::size_t record) const; // Path followed by Name
    QString name(std::size_t record) const;
    const QString& path(std::size_t record) const { return pathTexts_[paths_[record]]; }
    // DateTime in milliseconds since the epoch; the least value for none.
    qint64 time(std::size_t record) const { return times_[record]; }

    // Puts the records in "DateTime, Name" order (a missing time first),
    // keeping the given order among equals.
    void sortByDateTimeAndName();

private:
    std::string_view nameOf(std::size_t record) const
    {
        return {names_.data() + nameStarts_[record], nameStarts_[record + 1] - nameStarts_[record]};
    }

    std::vector<qint64> refs_;
    std::vector<qint64> times_; // wall-clock moments, as the list sorts them; the least value for none
    std::vector<quint32> paths_; // into pathTexts_
    // Every record's Name, one after the other in the records' order: record
    // r's is names_[nameStarts_[r]] up to nameStarts_[r + 1].
    std::vector<quint32> nameStarts_{0};
    std::vector<char> tagged_;
    std::vector<char> names_;
    QStringList pathTexts_;
    QHash<QString, quint32> pathIndex_;
    QByteArray lastPath_; // in UTF-8: records of one folder come one after the other
    quint32 lastPathIndex_ = 0;
};

// Every record of the dataset's list, in its order.
RecordInputs recordInputs(const Dataset& pix);

} // namespace fotarium
