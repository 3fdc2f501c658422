// The walks of the catalogue commands: the records to act on are chosen from
// the whole list first, by Ref, and then found one by one, so that a change
// that moves a record in the list's order neither skips nor repeats one.
// Each is looked for first where it should be (its row, less the records
// removed before it), and searched for only when a change moved it.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace fotarium {

class Dataset;
class Error;

// Only this exact text, lower case, marks a tagged record.
inline const QString TagMark = QStringLiteral("y");

bool isTagged(const Dataset& pix, int row);

struct ChosenRecord {
    qint64 ref;
    int row; // where it was listed when chosen
};

// The rows, in the list's order, for which choose(row) holds.
std::vector<ChosenRecord> chooseRecords(const Dataset& pix, const std::function<bool(int row)>& choose);

// Makes each chosen record current in turn and runs act on it; a record that
// is no longer listed is passed over. Returns how many records it acted on.
int forEachRecord(Dataset& pix, const std::vector<ChosenRecord>& chosen, const std::function<void()>& act);

// Throws the error again with a message that says more, keeping its kind
// (and SQLite's result code).
[[noreturn]] void rethrowAs(const Error& error, const QString& message);

// Sets or clears the current record's Tag and stores it. A failure drops the
// change and throws, naming the record's file.
void storeTag(Dataset& pix, const QString& tag);

// Removes the current record; a failure throws, naming the record's file.
void removeRecord(Dataset& pix);

} // namespace fotarium
