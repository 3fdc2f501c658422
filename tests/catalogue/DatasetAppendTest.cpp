// Records appended or removed while the controls are frozen (an import, a
// walk that removes records) end up in the same order, with the same current
// record and list-end flags, as records placed or removed one at a time with
// the controls free.
#include "CatalogueTesting.h"

#include "catalogue/ListQueries.h"

#include <gtest/gtest.h>

namespace fotarium::test {
namespace {

struct Outcome {
    std::vector<qint64> refs;
    qint64 currentRef;
    int recNo;
    bool bof;
    bool eof;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "refs";
    for (qint64 ref : o.refs)
        *os << ' ' << ref;
    *os << ", current " << o.currentRef << " at " << o.recNo << (o.bof ? ", bof" : "") << (o.eof ? ", eof" : "");
}

struct AppendCase {
    const char* what;
    std::vector<const char*> listed;   // names read, Refs 1.. in that order
    bool startAtLast;                  // Last() before the appends, else First()
    std::vector<const char*> appended; // names appended, Refs 100..
    bool cancelLast;                   // the last append is dropped, as a failing import file is
};

Outcome appendAll(const AppendCase& c, bool frozen)
{
    std::vector<FixtureRow> rows;
    for (std::size_t i = 0; i < c.listed.size(); ++i)
        rows.push_back({.Ref = qint64(i) + 1, .Name = QLatin1String(c.listed[i])});
    CatalogueFixture f(rows);
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    c.startAtLast ? f.pix.Last() : f.pix.First();
    {
        std::optional<FrozenControls> freeze;
        if (frozen)
            freeze.emplace(f.pix);
        for (std::size_t i = 0; i < c.appended.size(); ++i) {
            f.pix.Append();
            f.pix.field(Field::Ref).SetAsInteger(100 + qint64(i));
            f.pix.field(Field::Name).SetAsString(QLatin1String(c.appended[i]));
            if (c.cancelLast && i + 1 == c.appended.size())
                f.pix.Cancel();
            else
                f.pix.Post();
        }
    }
    return {listedRefs(f.pix), f.pix.field(Field::Ref).AsInteger(), f.pix.RecNo(), f.pix.Bof(), f.pix.Eof()};
}

TEST(DatasetAppend, FrozenAppendsEndAsIfEachHadTakenItsPlaceAtOnce)
{
    const AppendCase cases[] = {
        {"all after the list, from the last", {"a", "b"}, true, {"c", "d"}, false},
        {"all after the list, from the first", {"a", "b"}, false, {"c", "d"}, false},
        {"all before the list", {"m", "n"}, true, {"b", "a"}, false},
        {"interleaved, equal names after those read", {"b", "d", "f"}, false, {"e", "a", "d", "g", "d"}, false},
        {"only the last moves", {"b", "d"}, true, {"e", "f", "c"}, false},
        {"into an empty list", {}, false, {"b", "a", "c"}, false},
        {"the last one dropped", {"b", "d"}, true, {"c", "e", "a"}, true},
        {"the only one dropped", {"b", "d"}, true, {"a"}, true},
    };
    for (const AppendCase& c : cases) {
        const Outcome placedAtOnce = appendAll(c, false);
        EXPECT_EQ(appendAll(c, true), placedAtOnce) << c.what;
    }
    // And what that is, for one of them.
    EXPECT_EQ(appendAll(cases[3], true), (Outcome{{101, 1, 2, 102, 104, 100, 3, 103}, 104, 5, false, false}));
}

// Removes the records at the given rows in turn, each after moving there, and
// notes what each row reads as between the removals.
Outcome removeAt(const std::vector<int>& rows, bool frozen, QStringList& seen)
{
    std::vector<FixtureRow> listed;
    for (qint64 ref = 1; ref <= 6; ++ref)
        listed.push_back({.Ref = ref, .Name = QString(QChar(char16_t(u'a' + ref)))});
    CatalogueFixture f(listed);
    f.open(ListQuery::AllRecords, QStringLiteral("Name"));
    {
        std::optional<FrozenControls> freeze;
        if (frozen)
            freeze.emplace(f.pix);
        for (const int row : rows) {
            f.pix.moveTo(row);
            f.pix.Delete();
            QString texts;
            for (int r = 0; r < f.pix.RecordCount(); ++r)
                texts += f.pix.textAt(r, Field::Name);
            seen << texts;
        }
    }
    return {listedRefs(f.pix), f.pix.field(Field::Ref).AsInteger(), f.pix.RecNo(), f.pix.Bof(), f.pix.Eof()};
}

TEST(DatasetAppend, FrozenRemovalsEndAsIfEachRecordHadLeftAtOnce)
{
    const std::vector<int> cases[] = {
        {1, 1, 2},       // front to back, as the walks go
        {4, 1, 0},       // back to front
        {2, 4, 0, 1},    // to and fro
        {5, 4, 3, 2, 1, 0}, // all of them
    };
    for (const auto& rows : cases) {
        QStringList seenFrozen, seenFree;
        const Outcome frozen = removeAt(rows, true, seenFrozen);
        EXPECT_EQ(frozen, removeAt(rows, false, seenFree)) << seenFree.join(u' ').toStdString();
        EXPECT_EQ(seenFrozen, seenFree);
    }
}

} // namespace
} // namespace fotarium::test
