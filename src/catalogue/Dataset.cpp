#include "catalogue/Dataset.h"

#include "catalogue/CatalogueRow.h"
#include "catalogue/Database.h"
#include "catalogue/ListQueries.h"
#include "catalogue/RowOrder.h"
#include "catalogue/SqliteError.h"
#include "catalogue/Statement.h"
#include "core/ReleaseMemory.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_set>

namespace fotarium {

namespace {

const QString InsertSql = QStringLiteral(
    "INSERT INTO MyPics (Ref, ID, Name, Path, Tag, DateTime, Size) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
// The count makes a statement that would touch several rows touch none, so
// that nothing is written when the Ref is not unique; it is a key lookup.
const QString DeleteSql = QStringLiteral(
    "DELETE FROM MyPics WHERE Ref = ?1 AND (SELECT count(*) FROM MyPics WHERE Ref = ?1) = 1");
const QString CountSql = QStringLiteral("SELECT count(*) FROM MyPics WHERE Ref = ?1");

QString updateSql(const std::vector<Field>& changed)
{
    QStringList sets;
    for (std::size_t i = 0; i < changed.size(); ++i)
        sets << QStringLiteral("%1 = ?%2").arg(fieldName(changed[i])).arg(i + 1);
    const std::size_t refParameter = changed.size() + 1;
    return QStringLiteral("UPDATE MyPics SET %1 WHERE Ref = ?%2 AND (SELECT count(*) FROM MyPics WHERE Ref = ?%2) = 1")
        .arg(sets.join(QStringLiteral(", ")))
        .arg(refParameter);
}

QString refText(const CatalogueRow& row) { return row.isNull(Field::Ref) ? QStringLiteral("(none)") : QString::number(row.Ref); }

} // namespace

struct Dataset::Impl {
    explicit Impl(Database& database) : db(database) {}

    Database& db;
    QString sql;
    bool active = false;
    LargeVector<CatalogueRow> rows; // in query order; a deleted row stays, unlisted, until the list is read again
    // The texts of every list read: a list read again (a command that
    // reopens the catalogue) finds its texts there with their collation
    // ranks, so its sort compares integers at once.
    TextPool texts;
    LargeVector<int> order;         // the listed rows in presentation order
    // Records posted at the end of the list while the controls are frozen
    // wait there, after the ordered ones, and are merged into the order once,
    // when something needs positions or the controls are released: an import
    // then costs one merge instead of moving the whole order for each record.
    // `tailRecord` is the greatest of the listed records while some wait.
    std::size_t waiting = 0;
    int tailRecord = -1;
    // Records removed while the controls are frozen leave a gap in `order`
    // at the place of the last removal instead of closing it at once; a walk
    // that removes records from the front to the back thus moves each entry
    // once. There is no gap while records wait to be merged.
    std::size_t gapStart = 0;
    std::size_t gapLength = 0;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    DatasetState state = DatasetState::Browse;
    CatalogueRow original; // the record as read (edit) or empty (insert) while a change is pending
    bool modified = false;
    // Kept by record, not by row: merging the waiting records moves rows.
    struct Position {
        int record;
        bool bof;
        bool eof;
    } beforeInsert{-1, true, true};
    QString indexFieldNames;
    std::array<QString, 1u << FieldCount> updateSqlOf; // by the set of changed fields
    std::vector<Field> sortKey;
    QCollator collator;
    std::vector<DatasetListener*> listeners;
    int freezes = 0;
    bool listChangedWhileFrozen = false;
    DatasetState stateAtFreeze = DatasetState::Browse;

    int size() const { return int(order.size() - gapLength); }
    int recordAt(int row) const
    {
        if (row < 0 || row >= size())
            return -1;
        return order[std::size_t(row) < gapStart ? std::size_t(row) : std::size_t(row) + gapLength];
    }
    CatalogueRow& current() { return rows[std::size_t(recordAt(cur))]; }
    RowSet rowSet() const { return {rows, texts, collator}; }

    template <typename Event>
    void tell(Event event)
    {
        const auto receivers = listeners; // a listener may remove itself
        for (DatasetListener* listener : receivers)
            event(*listener);
    }
    template <typename Event>
    void tellList(Event event)
    {
        if (freezes > 0)
            listChangedWhileFrozen = true;
        else
            tell(event);
    }
    void tellState()
    {
        if (freezes == 0)
            tell([](DatasetListener& l) { l.stateChanged(); });
    }
    void tellCurrent()
    {
        if (freezes == 0)
            tell([this](DatasetListener& l) { l.currentChanged(cur); });
    }
    // Tells of a move when the position or the record there changed.
    void tellCurrentSince(int oldRow, int oldRecord)
    {
        if (cur != oldRow || recordAt(cur) != oldRecord)
            tellCurrent();
    }

    int rowOfRecord(int record) const
    {
        const auto found = std::find(order.begin(), order.end(), record);
        return found == order.end() ? -1 : int(found - order.begin());
    }

    void closeGap()
    {
        if (gapLength == 0)
            return;
        const auto start = order.begin() + std::ptrdiff_t(gapStart);
        std::move(start + std::ptrdiff_t(gapLength), order.end(), start);
        order.resize(order.size() - gapLength);
        gapLength = 0;
    }

    // Takes the listed row out of the order: at once while the controls
    // follow, by widening the gap while they are frozen.
    void removeRow(int row)
    {
        if (waiting > 0 || freezes == 0) {
            settle();
            order.erase(order.begin() + row);
            return;
        }
        const auto place = std::size_t(row);
        if (gapLength > 0 && place > gapStart) {
            const auto from = order.begin() + std::ptrdiff_t(gapStart + gapLength);
            std::move(from, from + std::ptrdiff_t(place - gapStart), order.begin() + std::ptrdiff_t(gapStart));
        } else if (gapLength > 0 && place < gapStart) {
            std::move_backward(order.begin() + row, order.begin() + std::ptrdiff_t(gapStart),
                               order.begin() + std::ptrdiff_t(gapStart + gapLength));
        }
        gapStart = place;
        ++gapLength;
    }

    // Closes the gap and puts the waiting records into their places; the
    // current record stays current. A new record not yet posted stays at the
    // end, outside.
    void settle()
    {
        closeGap();
        if (waiting == 0)
            return;
        const std::size_t end = order.size() - (state == DatasetState::Insert ? 1 : 0);
        const int record = recordAt(cur);
        mergeAppended(order, end - waiting, end, rowSet(), sortKey);
        waiting = 0;
        if (record >= 0 && std::size_t(cur) < end)
            cur = rowOfRecord(record);
    }

    // What reads rows by position needs the waiting records in place, but
    // not the gap closed.
    void placeWaiting()
    {
        if (waiting > 0)
            settle();
    }

    // A new record posted at the end while the controls are frozen waits
    // there. Placed at once it would leave the end, and so clear Bof and Eof,
    // exactly when it sorts before the greatest record listed.
    void placeLater()
    {
        const int record = recordAt(cur);
        int tail = waiting > 0 ? tailRecord : recordAt(cur - 1);
        if (tail >= 0 && rowBefore(rowSet(), record, tail, sortKey))
            bof = eof = false;
        else
            tail = record;
        tailRecord = tail;
        ++waiting;
    }

    // The row of the listed record with that Ref (the first in the order
    // where several share it), or -1. A walk that applies a plan locates
    // every record it changes: by the two indexes below a Locate costs a
    // binary search, not a scan of a million rows.
    int rowOfRef(qint64 ref)
    {
        if (!refIndexValid)
            buildRefIndex();
        const auto refOf = [this](int record) { return rows[std::size_t(record)].Ref; };
        auto at = std::lower_bound(byRef.begin(), byRef.end(), ref, [&](int record, qint64 r) { return refOf(record) < r; });
        int best = -1;
        for (; at != byRef.end() && refOf(*at) == ref; ++at) {
            if (const int row = rowOfIndexed(*at); row >= 0 && (best < 0 || row < best))
                best = row;
        }
        return best;
    }

    // The records that have a Ref, in the order of their Refs. Made when a
    // Locate needs it; records that come, go or change their Ref drop it.
    LargeVector<int> byRef;
    bool refIndexValid = false;
    // Where each record stands in the order, checked at each use and made
    // again when the order has changed under it.
    LargeVector<int> rowOf;

    void buildRefIndex()
    {
        byRef.clear();
        for (int record = 0; record < int(rows.size()); ++record) {
            if (!rows[std::size_t(record)].isNull(Field::Ref))
                byRef.push_back(record);
        }
        std::stable_sort(byRef.begin(), byRef.end(),
                         [this](int a, int b) { return rows[std::size_t(a)].Ref < rows[std::size_t(b)].Ref; });
        refIndexValid = true;
    }

    // A walk that deletes as it locates keeps the index: the record leaves it.
    void unindex(int record)
    {
        if (!refIndexValid || rows[std::size_t(record)].isNull(Field::Ref))
            return;
        const qint64 ref = rows[std::size_t(record)].Ref;
        auto at = std::lower_bound(byRef.begin(), byRef.end(), ref,
                                   [this](int r, qint64 value) { return rows[std::size_t(r)].Ref < value; });
        while (at != byRef.end() && *at != record)
            ++at;
        if (at != byRef.end())
            byRef.erase(at);
    }

    void dropRefIndex()
    {
        refIndexValid = false;
        releaseMemory(byRef);
        releaseMemory(rowOf);
    }

    int rowOfIndexed(int record)
    {
        const auto fresh = [&] {
            return std::size_t(record) < rowOf.size() && rowOf[std::size_t(record)] >= 0
                   && recordAt(rowOf[std::size_t(record)]) == record;
        };
        if (!fresh()) {
            rowOf.assign(rows.size(), -1);
            for (int row = 0; row < size(); ++row)
                rowOf[std::size_t(recordAt(row))] = row;
        }
        return rowOf[std::size_t(record)];
    }

    void checkActive() const
    {
        if (!active)
            throw Error(QStringLiteral("Cannot perform this operation on a closed list."));
    }

    // Room for every record at once: growing a list of a million rows would
    // hold its old and new copies together. Counting the rows would read the
    // whole table once more; the highest Ref is found at once, and as Refs
    // are handed out one after another it is about the number of records.
    // Room reserved and never filled is never touched, so it costs address
    // space only; a file holds no more rows than it has bytes for, which
    // bounds a Ref far above the rest.
    std::size_t expectedRows()
    {
        Statement& highest = db.cached(QStringLiteral("SELECT max(Ref) FROM MyPics"));
        StatementReset resetHighest(highest);
        if (!highest.step() || highest.isNull(0))
            return 0;
        constexpr qint64 SmallestRowBytes = 12; // cell pointer, sizes, Ref and a header of seven columns
        const qint64 room = std::max<qint64>(0, QFileInfo(db.fileName()).size() / SmallestRowBytes);
        return std::size_t(std::clamp<qint64>(highest.int64At(0), 0, room));
    }

    // The rows of a query. The pool only grows, so the rows listed so far
    // keep their texts whether the read succeeds or not. With `dateForms`,
    // notes each row's form of DateTime there, and gives nothing unless
    // every row can be ordered as SQLite orders the list of all records.
    LargeVector<CatalogueRow> readRows(const QString& query, TextPool& pool, std::vector<quint8>* dateForms = nullptr)
    {
        LargeVector<CatalogueRow> result;
        try {
            // With room for a quarter as many records more: an import into a
            // large list then adds its records without moving the list, which
            // would hold its old and new copies together for a while.
            const std::size_t expected = expectedRows();
            result.reserve(expected + expected / 4);
            if (dateForms)
                dateForms->reserve(expected);
            Statement& statement = db.cached(query);
            StatementReset resetAfter(statement);
            RowReader reader(statement, pool);
            while (statement.step()) {
                result.push_back(reader.read(statement));
                if (dateForms)
                    dateForms->push_back(reader.dateForm());
            }
            // The table that finds a text's number is a sixth of a million
            // texts' cost, and ordering and sorting the rows need room: it
            // comes back with the next new text.
            pool.releaseIndex();
            if (dateForms && !reader.orderable())
                return {};
        } catch (const SqliteError& e) {
            throw SqliteError(e.code(), QStringLiteral("Cannot read the list from the catalogue %1: %2").arg(db.fileName(), e.message()));
        }
        return result;
    }

    // Texts in UTF-8, as SQLite's own order of texts compares their bytes.
    bool utf8Catalogue()
    {
        Statement& encoding = db.cached(QStringLiteral("PRAGMA encoding"));
        StatementReset resetEncoding(encoding);
        return encoding.step() && encoding.textAt(0) == QLatin1String("UTF-8");
    }

    // The list query's rows in its order. The list of all records is read
    // as stored and ordered here, unless a value is one SQLite would order
    // otherwise (a number in Name, a DateTime in no stored form): then, and
    // for every other query, SQLite orders it.
    LargeVector<CatalogueRow> readRows(TextPool& pool)
    {
        if (sql == ListQuery::AllRecords && utf8Catalogue()) {
            std::vector<quint8> dateForms;
            LargeVector<CatalogueRow> stored = readRows(ListQuery::AllRecordsAsStored, pool, &dateForms);
            if (!stored.empty()) {
                LargeVector<int> listed = allRecordsOrder(stored, dateForms, pool);
                releaseMemory(dateForms);
                permute(stored, listed);
                return stored;
            }
        }
        return readRows(sql, pool);
    }

    // Puts rows[order[i]] at i, in place: a second list of a million rows
    // would double their cost. `order` is used up.
    static void permute(LargeVector<CatalogueRow>& list, LargeVector<int>& order)
    {
        for (std::size_t start = 0; start < order.size(); ++start) {
            if (order[start] < 0)
                continue;
            const CatalogueRow first = list[start];
            std::size_t at = start;
            while (true) {
                const auto from = std::size_t(order[at]);
                order[at] = -1;
                if (from == start) {
                    list[at] = first;
                    break;
                }
                list[at] = list[from];
                at = from;
            }
        }
    }

    // Replaces the list by the query's rows in sort order; the old list stays
    // when the query fails.
    void load()
    {
        LargeVector<CatalogueRow> fresh = readRows(texts);
        rows = std::move(fresh);
        dropRefIndex();
        waiting = 0;
        gapLength = 0;
        order.resize(rows.size());
        std::iota(order.begin(), order.end(), 0);
        sortRows(order, rowSet(), sortKey);
    }

    // Runs an UPDATE or DELETE meant for exactly the row whose Ref is
    // asRead's: `fields` of `values` bind as ?1.., and the Ref after them.
    void changeOneRow(const QString& statementSql, const std::vector<Field>& fields, const CatalogueRow& values,
                      const CatalogueRow& asRead, const QString& doing)
    {
        int changed = 0;
        try {
            Statement& statement = db.cached(statementSql);
            for (std::size_t i = 0; i < fields.size(); ++i)
                bindField(statement, int(i) + 1, values, fields[i], texts);
            bindField(statement, int(fields.size()) + 1, asRead, Field::Ref, texts);
            changed = statement.run();
        } catch (const SqliteError& e) {
            throw SqliteError(e.code(), QStringLiteral("Cannot %1 the record with Ref %2 in the catalogue %3: %4")
                                            .arg(doing, refText(asRead), db.fileName(), e.message()));
        }
        if (changed == 1)
            return;
        Statement& count = db.cached(CountSql);
        StatementReset resetAfter(count);
        bindField(count, 1, asRead, Field::Ref, texts);
        const qint64 found = count.step() ? count.int64At(0) : 0;
        if (found == 0)
            throw Error(QStringLiteral("Cannot %1 the record with Ref %2: it is no longer in the catalogue %3.")
                            .arg(doing, refText(asRead), db.fileName()));
        throw Error(QStringLiteral("Cannot %1 the record with Ref %2: the catalogue %3 holds %4 rows with that Ref, so nothing was changed.")
                        .arg(doing, refText(asRead), db.fileName())
                        .arg(found));
    }

    void insertRow(const CatalogueRow& row)
    {
        try {
            Statement& insert = db.cached(InsertSql);
            for (int i = 0; i < FieldCount; ++i)
                bindField(insert, i + 1, row, Field(i), texts);
            insert.run();
        } catch (const SqliteError& e) {
            throw SqliteError(e.code(), QStringLiteral("Cannot add the record with Ref %1 to the catalogue %2: %3")
                                            .arg(refText(row), db.fileName(), e.message()));
        }
    }

    // Returns whether a field of the sort key changed.
    bool updateRow(const CatalogueRow& row)
    {
        std::vector<Field> changed;
        for (int i = 0; i < FieldCount; ++i) {
            if (!sameValue(row, original, Field(i), texts))
                changed.push_back(Field(i));
        }
        if (changed.empty())
            return false;
        unsigned fields = 0;
        for (const Field field : changed)
            fields |= 1u << int(field);
        // A walk stores thousands of records with the same change: its text is made once.
        QString& sqlText = updateSqlOf[fields];
        if (sqlText.isEmpty())
            sqlText = updateSql(changed);
        changeOneRow(sqlText, changed, row, original, QStringLiteral("save"));
        return std::any_of(changed.begin(), changed.end(), [this](Field f) {
            return std::find(sortKey.begin(), sortKey.end(), f) != sortKey.end();
        });
    }
};

Dataset::Dataset(Database& database) : d(std::make_unique<Impl>(database)) {}

Dataset::~Dataset() = default;

Database& Dataset::database() const { return d->db; }

void Dataset::SetSql(const QString& sql)
{
    Close();
    d->sql = sql;
}

const QString& Dataset::Sql() const { return d->sql; }

void Dataset::Open()
{
    if (d->active)
        return;
    d->load();
    d->active = true;
    d->cur = d->size() == 0 ? -1 : 0;
    d->bof = true;
    d->eof = d->size() == 0;
    d->tellList([](DatasetListener& l) { l.listChanged(); });
    d->tellCurrent();
}

void Dataset::Close()
{
    if (!d->active)
        return;
    const bool wasChanging = d->state != DatasetState::Browse;
    releaseMemory(d->rows);
    releaseMemory(d->order);
    d->dropRefIndex();
    d->waiting = 0;
    d->gapLength = 0;
    d->active = false;
    d->cur = -1;
    d->bof = d->eof = true;
    d->state = DatasetState::Browse;
    d->modified = false;
    d->tellList([](DatasetListener& l) { l.listChanged(); });
    if (wasChanging)
        d->tellState();
    d->tellCurrent();
}

bool Dataset::Active() const { return d->active; }

void Dataset::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void Dataset::checkBrowseMode()
{
    if (d->state == DatasetState::Browse)
        return;
    if (d->modified)
        Post();
    else
        Cancel();
}

void Dataset::First()
{
    d->checkActive();
    checkBrowseMode();
    d->settle();
    const int oldRow = d->cur, oldRecord = d->recordAt(d->cur);
    d->cur = d->size() == 0 ? -1 : 0;
    d->bof = true;
    d->eof = d->size() == 0;
    d->tellCurrentSince(oldRow, oldRecord);
}

void Dataset::Last()
{
    d->checkActive();
    checkBrowseMode();
    d->settle();
    const int oldRow = d->cur, oldRecord = d->recordAt(d->cur);
    d->cur = d->size() - 1;
    d->eof = true;
    d->bof = d->size() == 0;
    d->tellCurrentSince(oldRow, oldRecord);
}

void Dataset::Next()
{
    d->checkActive();
    checkBrowseMode();
    d->settle();
    if (d->eof)
        return;
    d->bof = false;
    if (d->cur + 1 < d->size()) {
        ++d->cur;
        d->tellCurrent();
    } else {
        d->eof = true;
    }
}

void Dataset::Prior()
{
    d->checkActive();
    checkBrowseMode();
    d->settle();
    if (d->bof)
        return;
    d->eof = false;
    if (d->cur > 0) {
        --d->cur;
        d->tellCurrent();
    } else {
        d->bof = true;
    }
}

bool Dataset::Bof() const { return d->bof; }

bool Dataset::Eof() const { return d->eof; }

int Dataset::RecordCount() const { return d->size(); }

int Dataset::RecNo() const { return currentRow() + 1; }

int Dataset::currentRow() const
{
    d->settle();
    return d->cur;
}

void Dataset::moveTo(int row)
{
    d->checkActive();
    d->placeWaiting();
    if (row < 0 || row >= d->size() || row == d->cur)
        return;
    if (d->state != DatasetState::Browse) {
        // Finishing the change may drop or move rows: follow the record.
        const int record = d->recordAt(row);
        checkBrowseMode();
        row = d->rowOfRecord(record);
        if (row < 0 || row == d->cur)
            return;
    }
    d->cur = row;
    d->bof = d->eof = false;
    d->tellCurrent();
}

// A record looked for by Ref, in an open list in browse mode, its pending
// changes settled first.
int Dataset::browsedRowOfRef(qint64 ref)
{
    d->checkActive();
    checkBrowseMode();
    d->settle();
    return d->rowOfRef(ref);
}

bool Dataset::Locate(qint64 ref)
{
    const int row = browsedRowOfRef(ref);
    if (row < 0)
        return false;
    moveTo(row);
    return true;
}

FieldValue Dataset::FieldByName(const QString& name)
{
    const auto field = fieldFromName(name);
    if (!field)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return FieldValue(*this, *field);
}

const CatalogueRow* Dataset::currentRecord() const
{
    return d->cur >= 0 ? &d->rows[std::size_t(d->recordAt(d->cur))] : nullptr;
}

TextPool& Dataset::texts() const { return d->texts; }

CatalogueRow& Dataset::recordToChange(Field field)
{
    if (d->state == DatasetState::Browse)
        throw Error(QStringLiteral("Cannot change field '%1': the record is not being edited.").arg(fieldName(field)));
    return d->current();
}

void Dataset::recordChanged()
{
    d->modified = true;
    const int row = d->cur;
    d->tellList([row](DatasetListener& l) { l.rowChanged(row); });
}

void Dataset::Edit()
{
    d->checkActive();
    if (d->state != DatasetState::Browse)
        return;
    if (d->size() == 0) {
        Insert();
        return;
    }
    d->settle(); // a change of the sort key places the record among ordered ones
    d->original = d->current();
    d->modified = false;
    d->state = DatasetState::Edit;
    d->tellState();
}

void Dataset::Append()
{
    d->checkActive();
    checkBrowseMode();
    beginInsert(d->size());
}

void Dataset::Insert()
{
    d->checkActive();
    checkBrowseMode();
    d->settle();
    beginInsert(std::max(d->cur, 0));
}

void Dataset::beginInsert(int row)
{
    d->beforeInsert = {d->recordAt(d->cur), d->bof, d->eof};
    d->closeGap();
    d->rows.emplace_back();
    d->order.insert(d->order.begin() + row, int(d->rows.size()) - 1);
    d->cur = row;
    d->original = CatalogueRow{};
    d->modified = false;
    d->state = DatasetState::Insert;
    d->tellList([row](DatasetListener& l) { l.rowInserted(row); });
    d->tellState();
    d->tellCurrent();
}

void Dataset::Post()
{
    if (d->state == DatasetState::Browse)
        return;
    if (BeforePost)
        BeforePost(*this);
    CatalogueRow& row = d->current();
    if (row.isNull(Field::Ref))
        throw Error(QStringLiteral("Field 'Ref' must have a value"));
    bool moves = true;
    const bool refChanged = d->state == DatasetState::Insert || !sameValue(row, d->original, Field::Ref, d->texts);
    if (d->state == DatasetState::Insert)
        d->insertRow(row);
    else
        moves = d->updateRow(row);
    if (refChanged)
        d->dropRefIndex();
    const bool appendedWhileFrozen = d->state == DatasetState::Insert && d->freezes > 0 && d->cur == d->size() - 1;
    d->state = DatasetState::Browse;
    d->modified = false;
    d->original = CatalogueRow{};
    if (appendedWhileFrozen)
        d->placeLater();
    else if (moves)
        reposition();
    d->tellState();
}

// A posted record takes its place in the sort order without a full re-sort.
void Dataset::reposition()
{
    const int from = d->cur;
    const int record = d->order[std::size_t(from)];
    d->order.erase(d->order.begin() + from);
    const std::size_t to = insertPosition(d->order, d->rowSet(), record, d->sortKey);
    d->order.insert(d->order.begin() + std::ptrdiff_t(to), record);
    if (int(to) == from)
        return;
    d->cur = int(to);
    d->bof = d->eof = false;
    d->tellList([from, to](DatasetListener& l) { l.rowMoved(from, int(to)); });
    d->tellCurrent();
}

void Dataset::Cancel()
{
    switch (d->state) {
    case DatasetState::Browse:
        return;
    case DatasetState::Edit: {
        d->current() = d->original;
        const int row = d->cur;
        d->state = DatasetState::Browse;
        d->tellList([row](DatasetListener& l) { l.rowChanged(row); });
        break;
    }
    case DatasetState::Insert: {
        const int row = d->cur;
        d->order.erase(d->order.begin() + row);
        d->rows.pop_back(); // the new record is always the last row read or added
        d->cur = d->rowOfRecord(d->beforeInsert.record);
        d->bof = d->beforeInsert.bof;
        d->eof = d->beforeInsert.eof;
        d->state = DatasetState::Browse;
        d->tellList([row](DatasetListener& l) { l.rowRemoved(row); });
        d->tellCurrent();
        break;
    }
    }
    d->modified = false;
    d->original = CatalogueRow{};
    d->tellState();
}

void Dataset::Delete()
{
    d->checkActive();
    if (d->state == DatasetState::Insert) {
        Cancel();
        return;
    }
    if (d->size() == 0)
        throw Error(QStringLiteral("Cannot delete a record: the list is empty."));
    d->placeWaiting();
    const bool wasEditing = d->state == DatasetState::Edit;
    const CatalogueRow& asRead = wasEditing ? d->original : d->current();
    d->changeOneRow(DeleteSql, {}, asRead, asRead, QStringLiteral("delete"));
    const int row = d->cur;
    if (wasEditing && !sameValue(d->current(), d->original, Field::Ref, d->texts))
        d->dropRefIndex(); // indexed under the Ref it was read with
    else
        d->unindex(d->recordAt(row));
    d->current() = CatalogueRow{}; // the row is no longer listed
    d->removeRow(row);
    d->state = DatasetState::Browse;
    d->modified = false;
    d->original = CatalogueRow{};
    if (d->size() == 0) {
        d->cur = -1;
        d->bof = d->eof = true;
    } else {
        d->cur = std::min(row, d->size() - 1);
    }
    d->tellList([row](DatasetListener& l) { l.rowRemoved(row); });
    if (wasEditing)
        d->tellState();
    d->tellCurrent();
}

DatasetState Dataset::State() const { return d->state; }

void Dataset::SetIndexFieldNames(const QString& names)
{
    std::vector<Field> key = parseSortKey(names);
    if (d->active)
        checkBrowseMode();
    d->indexFieldNames = names;
    // Every change keeps the list in the order of its key, so the same key
    // again has nothing to move (at start-up that spared sort is a whole list's).
    const bool sameOrder = key == d->sortKey;
    d->sortKey = std::move(key);
    if (d->active && !sameOrder)
        resort();
}

void Dataset::resort()
{
    d->settle();
    const int record = d->recordAt(d->cur);
    sortRows(d->order, d->rowSet(), d->sortKey);
    if (record >= 0)
        d->cur = d->rowOfRecord(record);
    d->tellList([](DatasetListener& l) { l.listChanged(); });
    d->tellCurrent();
}

const QString& Dataset::IndexFieldNames() const { return d->indexFieldNames; }

void Dataset::Refresh()
{
    d->checkActive();
    checkBrowseMode();
    d->settle();
    const CatalogueRow* record = currentRecord();
    const std::optional<qint64> ref =
        record && !record->isNull(Field::Ref) ? std::optional<qint64>(record->Ref) : std::nullopt;
    const int oldRow = d->cur;
    d->load();
    d->cur = std::min(std::max(oldRow, 0), d->size() - 1);
    if (const int row = ref ? d->rowOfRef(*ref) : -1; row >= 0)
        d->cur = row;
    d->bof = d->eof = d->size() == 0;
    d->tellList([](DatasetListener& l) { l.listChanged(); });
    d->tellCurrent();
}

void Dataset::DisableControls()
{
    if (d->freezes++ == 0) {
        d->listChangedWhileFrozen = false;
        d->stateAtFreeze = d->state;
    }
}

void Dataset::EnableControls()
{
    if (d->freezes == 0 || --d->freezes > 0)
        return;
    d->settle();
    if (d->listChangedWhileFrozen)
        d->tell([](DatasetListener& l) { l.listChanged(); });
    if (d->state != d->stateAtFreeze)
        d->tellState();
    d->tellCurrent();
}

bool Dataset::ControlsDisabled() const { return d->freezes > 0; }

QVariant Dataset::valueAt(int row, Field field) const
{
    d->placeWaiting();
    const int record = d->recordAt(row);
    return record < 0 ? QVariant() : valueOf(d->rows[std::size_t(record)], field, d->texts);
}

QString Dataset::textAt(int row, Field field) const
{
    d->placeWaiting();
    const int record = d->recordAt(row);
    return record < 0 ? QString() : textOf(d->rows[std::size_t(record)], field, d->texts);
}

TextBytes Dataset::utf8At(int row, Field field) const
{
    d->placeWaiting();
    const int record = d->recordAt(row);
    if (record < 0 || !isTextField(field) || d->rows[std::size_t(record)].isNull(field))
        return TextBytes({}, {});
    return d->texts.utf8(d->rows[std::size_t(record)].textId(field));
}

std::optional<StoredMoment> Dataset::momentAt(int row) const
{
    d->placeWaiting();
    const int record = d->recordAt(row);
    if (record < 0 || d->rows[std::size_t(record)].isNull(Field::DateTime))
        return std::nullopt;
    return d->rows[std::size_t(record)].DateTime;
}

void Dataset::addListener(DatasetListener* listener) { d->listeners.push_back(listener); }

void Dataset::removeListener(DatasetListener* listener)
{
    d->listeners.erase(std::remove(d->listeners.begin(), d->listeners.end(), listener), d->listeners.end());
}

bool Dataset::showStoredTag(qint64 ref, const QString& tag)
{
    const int row = browsedRowOfRef(ref);
    if (row < 0)
        return false;
    const int record = d->recordAt(row);
    CatalogueRow& values = d->rows[std::size_t(record)];
    values.setNull(Field::Tag, tag.isEmpty());
    values.textId(Field::Tag) = tag.isEmpty() ? 0 : d->texts.intern(tag);
    d->tellList([row](DatasetListener& l) { l.rowChanged(row); });
    if (std::find(d->sortKey.begin(), d->sortKey.end(), Field::Tag) == d->sortKey.end())
        return true;
    const int oldRow = d->cur;
    const int current = d->recordAt(d->cur);
    d->order.erase(d->order.begin() + row);
    const std::size_t to = insertPosition(d->order, d->rowSet(), record, d->sortKey);
    d->order.insert(d->order.begin() + std::ptrdiff_t(to), record);
    if (int(to) == row)
        return true;
    d->cur = d->rowOfRecord(current);
    d->tellList([row, to](DatasetListener& l) { l.rowMoved(row, int(to)); });
    d->tellCurrentSince(oldRow, current);
    return true;
}

void Dataset::forgetRecords(const std::vector<qint64>& refs)
{
    if (!d->active || refs.empty())
        return;
    const std::unordered_set<qint64> gone(refs.begin(), refs.end());
    const auto goes = [&](int record) {
        const CatalogueRow& row = d->rows[std::size_t(record)];
        return !row.isNull(Field::Ref) && gone.count(row.Ref) > 0;
    };
    const int oldRow = d->cur;
    const int oldRecord = d->recordAt(d->cur);
    // The current record, or the first one after it that stays.
    int followed = -1;
    for (int row = std::max(oldRow, 0); row < d->size() && followed < 0; ++row) {
        if (!goes(d->order[std::size_t(row)]))
            followed = d->order[std::size_t(row)];
    }
    std::vector<int> removedRows;
    LargeVector<int> kept;
    kept.reserve(d->order.size());
    for (int row = 0; row < d->size(); ++row) {
        const int record = d->order[std::size_t(row)];
        if (goes(record)) {
            removedRows.push_back(row);
            d->rows[std::size_t(record)] = CatalogueRow{}; // frees its texts; no longer listed
        } else {
            kept.push_back(record);
        }
    }
    if (removedRows.empty())
        return;
    d->dropRefIndex();
    d->order = std::move(kept);
    if (d->order.empty()) {
        d->cur = -1;
        d->bof = d->eof = true;
    } else if (followed >= 0) {
        d->cur = int(std::find(d->order.begin(), d->order.end(), followed) - d->order.begin());
    } else {
        d->cur = d->size() - 1;
    }
    if (removedRows.size() == 1) {
        const int row = removedRows.front();
        d->tellList([row](DatasetListener& l) { l.rowRemoved(row); });
    } else {
        d->tellList([](DatasetListener& l) { l.listChanged(); });
    }
    d->tellCurrentSince(oldRow, oldRecord);
}

} // namespace fotarium
