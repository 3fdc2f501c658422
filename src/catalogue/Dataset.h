// The catalogue dataset: the rows of the list query last opened, presented in
// the order of the sort key, with one current record. Every change is written
// to MyPics at once, one committed statement per change.
#pragma once

#include "catalogue/Field.h"
#include "catalogue/StoredDateTime.h"
#include "catalogue/TextPool.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fotarium {

class Database;

enum class DatasetState { Browse, Edit, Insert };

// What the grids and navigators hear of the dataset, each after the change.
// Rows are 0-based positions in the present order. While controls are disabled nothing is
// sent; releasing the last freeze sends listChanged() if the list changed
// meanwhile, stateChanged() if the state differs from before the freeze, and
// then currentChanged().
class DatasetListener {
public:
    virtual ~DatasetListener() = default;
    virtual void listChanged() {}             // opened, closed, sorted, refreshed
    virtual void rowInserted(int row) { (void)row; }
    virtual void rowRemoved(int row) { (void)row; }
    virtual void rowChanged(int row) { (void)row; }     // values changed in place
    // A posted record took its place in the sort order: it was at row `from`
    // and is now at row `to`; the rows between shifted by one.
    virtual void rowMoved(int from, int to) { (void)from; (void)to; }
    virtual void currentChanged(int row) { (void)row; } // -1 when the list is empty or closed
    virtual void stateChanged() {}
};

class Dataset;
struct CatalogueRow;
class TextPool;

// One field of the current record, as FieldByName gives it. Reading a closed
// or empty list gives null. Conversions that make no sense (a date as an
// integer, "abc" as an integer) throw Error; setting a field outside edit or
// insert state throws Error.
class FieldValue {
public:
    FieldValue(Dataset& dataset, Field field) : dataset_(dataset), field_(field) {}
    QString AsString() const;           // null gives ""; a date as displayDateTime() shows it
                                        // a Size in its shortest decimal form ("12.5")
    qint64 AsInteger() const;           // null gives 0
    double AsFloat() const;             // null gives 0
    QDateTime AsDateTime() const;       // null gives an invalid QDateTime
    bool IsNull() const;
    void SetAsString(const QString& value); // "" makes a number or date field null
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsDateTime(const QDateTime& value);
    void Clear();

private:
    Dataset& dataset_;
    Field field_;
};

// Moves, edits, Locate, Refresh and moveTo on a closed list throw Error.
class Dataset {
public:
    explicit Dataset(Database& database); // the database must outlive the dataset
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // The list query. Setting it closes the list.
    void SetSql(const QString& sql);
    const QString& Sql() const;

    // Runs the query and sorts by the sort key; the first record is current,
    // Bof true, Eof false (both true for an empty list). Does nothing when
    // open. If the query fails it throws SqliteError and the list stays closed.
    void Open();
    void Close(); // drops the list, and a pending change with it
    bool Active() const;
    void SetActive(bool active);

    void First(); // Bof true, Eof false (true for an empty list)
    void Last();  // Eof true, Bof false (true for an empty list)
    // Nothing while Eof; otherwise clears Bof and Eof and moves on, or, on the
    // last record, stays and sets Eof. Prior is the same towards the front.
    void Next();
    void Prior();
    bool Bof() const;
    bool Eof() const;

    int RecordCount() const;
    int RecNo() const; // 1-based position of the current record; 0 when empty

    FieldValue FieldByName(const QString& name); // throws on an unknown name
    FieldValue field(Field f) { return FieldValue(*this, f); }

    // Moves, sorting, Locate and Refresh first finish a pending change: a
    // record with changed fields is posted, one without is cancelled.
    void Edit();   // on an empty list: Insert()
    void Append();
    void Insert();
    // Runs BeforePost, then writes the record in one committed statement:
    // INSERT of all seven columns for a new record, UPDATE of the changed
    // columns of the row whose Ref is the Ref as read for an edited one. Throws
    // SqliteError (file and SQLite's reason in its text) or Error (no Ref, no
    // or several rows with that Ref); the record then stays in its state.
    // Afterwards the record takes its place in the sort order. In browse state
    // it does nothing.
    void Post();
    void Cancel();
    // Deletes the current record's row (by Ref) and makes the following
    // record current, or the new last one; Bof and Eof keep their values
    // unless the list is now empty (both true). Throws on an empty list, and
    // like Post when the row cannot be deleted. In insert state it only cancels.
    void Delete();
    DatasetState State() const;

    // The sort key: field names separated by ";". Setting it re-sorts at once
    // and keeps the same record current.
    void SetIndexFieldNames(const QString& names);
    const QString& IndexFieldNames() const;

    bool Locate(qint64 ref); // makes the record with that Ref current

    // Nest; see DatasetListener. Prefer FrozenControls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // Runs the list query again; the current record stays current where its
    // Ref is still listed, otherwise the same position does.
    void Refresh();

    // Runs before every Post (the program's key assignment).
    std::function<void(Dataset&)> BeforePost;

    // For the grids: values by position, without moving the current record.
    QVariant valueAt(int row, Field field) const;   // null is an invalid QVariant
    QString textAt(int row, Field field) const;     // as AsString gives it
    // The bytes of a text field (Name, Path, Tag) as the list holds them, as
    // SQLite gave them: a walk over a million records makes no string of
    // each. Empty for null, another field, or no such row. Their pieces are
    // valid while the dataset lives; they may be no valid UTF-8.
    TextBytes utf8At(int row, Field field) const;
    // DateTime as the dataset keeps it; nothing for null or no such row.
    std::optional<StoredMoment> momentAt(int row) const;
    int currentRow() const;                         // 0-based; -1 when empty
    // A grid's selection moves the current record here; clears BOF and EOF
    // unless the row is already current.
    void moveTo(int row);

    void addListener(DatasetListener* listener);
    void removeListener(DatasetListener* listener);

    Database& database() const;

    // For a command that deletes rows in a transaction of its own: drops the
    // listed records with these Refs from the list once that transaction is
    // committed, without touching the catalogue. The current record, if it
    // goes, is followed as by Delete.
    void forgetRecords(const std::vector<qint64>& refs);

    // For a command that stored a record's Tag by its Ref itself: shows that
    // Tag in the listed record with that Ref, which takes its place in the
    // sort order, without touching the catalogue and without moving the
    // current record. False when no record with that Ref is listed.
    bool showStoredTag(qint64 ref, const QString& tag);

private:
    friend class FieldValue;
    const CatalogueRow* currentRecord() const;       // nullptr when there is none
    CatalogueRow& recordToChange(Field field);        // throws outside edit and insert state
    TextPool& texts() const;                          // where the records' texts are kept
    void recordChanged();
    void checkBrowseMode();
    int browsedRowOfRef(qint64 ref); // -1 when no record with that Ref is listed
    void beginInsert(int row);
    void reposition();
    void resort();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The current record's file: its Path followed directly by its Name; empty
// when there is no current record.
QString recordFile(Dataset& pix);

// Freezes a dataset's controls for a scope, e.g. while a command walks the list.
class FrozenControls {
public:
    explicit FrozenControls(Dataset& dataset) : dataset_(dataset) { dataset_.DisableControls(); }
    ~FrozenControls() { dataset_.EnableControls(); }
    FrozenControls(const FrozenControls&) = delete;
    FrozenControls& operator=(const FrozenControls&) = delete;

private:
    Dataset& dataset_;
};

} // namespace fotarium
