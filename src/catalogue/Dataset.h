// The catalogue dataset: the rows of the list query last opened, presented in
// the order of the sort key, with one current record. Every change is written
// to MyPics at once, one committed statement per change.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fotarium {

class Database;

enum class Field { Ref, ID, Name, Path, Tag, DateTime, Size };
constexpr int FieldCount = 7;

// The column name of a field, and the field of a column name (case-insensitive).
QString fieldName(Field field);
std::optional<Field> fieldFromName(const QString& name);

enum class DatasetState { Browse, Edit, Insert };

// What the grids and navigators hear of the dataset. While controls are
// disabled nothing is sent; releasing them sends listChanged() and
// currentChanged().
class DatasetListener {
public:
    virtual ~DatasetListener() = default;
    virtual void listChanged() {}             // opened, closed, sorted, refreshed
    virtual void rowInserted(int row) { (void)row; }
    virtual void rowRemoved(int row) { (void)row; }
    virtual void rowChanged(int row) { (void)row; }     // values changed in place
    virtual void rowMoved(int from, int to) { (void)from; (void)to; }
    virtual void currentChanged(int row) { (void)row; }
    virtual void stateChanged() {}
};

class Dataset;

// One field of the current record, as FieldByName gives it.
class FieldValue {
public:
    FieldValue(Dataset& dataset, Field field) : dataset_(dataset), field_(field) {}
    QString AsString() const;           // null gives ""
    qint64 AsInteger() const;           // null gives 0
    double AsFloat() const;             // null gives 0
    QDateTime AsDateTime() const;       // null gives an invalid QDateTime
    bool IsNull() const;
    void SetAsString(const QString& value);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsDateTime(const QDateTime& value);
    void Clear();

private:
    Dataset& dataset_;
    Field field_;
};

class Dataset {
public:
    explicit Dataset(Database& database);
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // The list query. Setting it closes the list.
    void SetSql(const QString& sql);
    const QString& Sql() const;

    void Open();
    void Close();
    bool Active() const;
    void SetActive(bool active);

    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const;
    bool Eof() const;

    int RecordCount() const;
    int RecNo() const; // 1-based position of the current record; 0 when empty

    FieldValue FieldByName(const QString& name); // throws on an unknown name
    FieldValue field(Field f) { return FieldValue(*this, f); }

    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    DatasetState State() const;

    // The sort key: field names separated by ";". Setting it re-sorts at once
    // and keeps the same record current.
    void SetIndexFieldNames(const QString& names);
    const QString& IndexFieldNames() const;

    bool Locate(qint64 ref); // makes the record with that Ref current

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    void Refresh(); // runs the list query again

    // Runs before every Post (the program's key assignment).
    std::function<void(Dataset&)> BeforePost;

    // For the grids: values by position, without moving the current record.
    QVariant valueAt(int row, Field field) const;   // null is an invalid QVariant
    QString textAt(int row, Field field) const;     // as AsString gives it
    int currentRow() const;                         // 0-based; -1 when empty
    // A grid's selection moves the current record here; clears BOF and EOF
    // unless the row is already current.
    void moveTo(int row);

    void addListener(DatasetListener* listener);
    void removeListener(DatasetListener* listener);

    Database& database() const;

private:
    friend class FieldValue;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fotarium
