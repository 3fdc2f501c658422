/*
 * Tests the slideshow over a real dataset on a temporary catalogue, and the question asked about a
 * record whose file is missing. The fixture opens the dataset sorted by Name and logs the first
 * letter of each record shown. Tests call step() in place of the timers' ticks, so no time has to
 * pass, and then check the log and which timers are active. The later tests connect the show with
 * askRemoveMissingRecord() and use the scripted dialog to act while the question is open.
 */
#include "viewer/MissingPicture.h"
#include "viewer/Slideshow.h"

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "core/Error.h"
#include "support/ScriptedDialogs.h"

#include "support/TempCatalogue.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace fotarium;
using namespace fotarium::test;

constexpr auto Forward = Slideshow::Direction::Forward;
constexpr auto Backward = Slideshow::Direction::Backward;

namespace {

// Three records whose files do not exist, listed by Name: a, b, c.
class SlideshowFixture {
public:
    // The members depend on each other in the order declared: the catalogue's file, the connection
    // to it, the dataset, the show. The second callback copies lastRef, because the parameter is
    // gone once the constructor returns. The dataset is left on record a, at its beginning.
    explicit SlideshowFixture(qint64 lastRef = 3, std::vector<FixtureRow> rows = defaultRows())
        : catalogue_(rows), db_(catalogue_.fileName()), pix_(db_),
          show_(pix_, [this] { shown_ << pix_.field(Field::Name).AsString().left(1); }, [lastRef] { return lastRef; })
    {
        pix_.SetSql(ListQuery::AllRecords);
        pix_.Open();
        pix_.SetIndexFieldNames(QStringLiteral("Name"));
        pix_.First();
    }

    static std::vector<FixtureRow> defaultRows()
    {
        return {{.Ref = 1, .Name = "a.jpg", .Path = "/gone/"},
                {.Ref = 2, .Name = "b.jpg", .Path = "/gone/"},
                {.Ref = 3, .Name = "c.jpg", .Path = "/gone/"}};
    }

    // Plays steps: the menu items (Fwd, Rev, Stop), the ticks (next, back),
    // the navigator's First and Last, and selectN, a click on row N of a grid.
    void play(const QString& steps)
    {
        // The "2" given to start() is the interval in seconds. No event loop runs here, so the
        // timers never fire on their own and each move comes from a step in the text. Grid rows
        // count from 1 and moveTo() from 0: select3 moves to row 2.
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("Fwd"))
                show_.start(Forward, QStringLiteral("2"));
            else if (step == QLatin1String("Rev"))
                show_.start(Backward, QStringLiteral("2"));
            else if (step == QLatin1String("Stop"))
                show_.stop();
            else if (step == QLatin1String("next"))
                show_.step(Forward);
            else if (step == QLatin1String("back"))
                show_.step(Backward);
            else if (step == QLatin1String("First"))
                pix_.First();
            else if (step == QLatin1String("Last"))
                pix_.Last();
            else if (step.startsWith(QLatin1String("select")))
                pix_.moveTo(step.mid(6).toInt() - 1);
            else
                ADD_FAILURE() << "unknown step " << step.toStdString();
        }
    }

    QString timers() const
    {
        // Both timers can be active at once, since starting one direction leaves the other running
        // until a tick.
        const bool next = show_.TimerNext()->isActive(), back = show_.TimerBack()->isActive();
        return next && back ? QStringLiteral("both") : next ? QStringLiteral("next") : back ? QStringLiteral("back") : QStringLiteral("idle");
    }

    TempCatalogue catalogue_;
    Database db_;
    Dataset pix_;
    Slideshow show_;
    QStringList shown_;
};

struct ShowCase {
    const char* name;
    qint64 lastRef;
    const char* steps;
    const char* shown;  // the records shown, in order
    const char* timers; // which timers run afterwards: idle, next, back, both
};

// GoogleTest finds PrintTo() through the namespace of ShowCase and prints the steps instead of the
// raw bytes of the struct.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.steps; }

class SlideshowTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(SlideshowTest, StepsAndStops)
{
    const ShowCase& c = GetParam();
    SlideshowFixture f(c.lastRef);
    f.play(QLatin1String(c.steps));
    EXPECT_EQ(f.shown_.join(QLatin1Char(' ')), QLatin1String(c.shown));
    EXPECT_EQ(f.timers(), QLatin1String(c.timers));
}

// From a, two ticks show b and c. The third cannot move on, so it shows c again and leaves the
// dataset at its end; the fourth finds it there and stops the timer without showing anything. That
// end state outlives the show, so a new Fwd stops at its first tick, as it does after Last.
// Selecting row 3 sets no such state, so c is still shown once. Backward mirrors this: right after
// opening, the dataset is already at its beginning.
INSTANTIATE_TEST_SUITE_P(
    Table, SlideshowTest,
    ::testing::Values(
        ShowCase{"ForwardShowsTheLastPictureTwice", 3, "Fwd next next next", "b c c", "next"},
        ShowCase{"ForwardStopsTwoIntervalsAfterTheEnd", 3, "Fwd next next next next", "b c c", "idle"},
        ShowCase{"AtEndCarriedOverFromTheLastShow", 3, "Fwd next next next next Fwd next", "b c c", "idle"},
        ShowCase{"AtEndAfterTheLastButton", 3, "Last Fwd next", "", "idle"},
        ShowCase{"StartedOnASelectedLastRow", 3, "select3 Fwd next next", "c", "idle"},
        ShowCase{"ASelectedRowIsTheNewStart", 3, "Fwd next select1 next", "b b", "next"},
        ShowCase{"BackwardRightAfterOpeningStopsAtOnce", 3, "Rev back", "", "idle"},
        ShowCase{"BackwardFromTheEnd", 3, "Last Rev back back back back", "b a a", "idle"},
        ShowCase{"LastRefZeroStartsNothing", 0, "Fwd Rev", "", "idle"},
        ShowCase{"BothRunUntilTheFirstTick", 3, "Fwd Rev", "", "both"},
        ShowCase{"TheFirstTickStopsTheOtherDirection", 3, "Fwd next Rev back", "b a", "back"},
        ShowCase{"StopEndsEither", 3, "Fwd Rev Stop", "", "idle"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Slideshow, TimersAreNamedAndIdleAtStart)
{
    SlideshowFixture f;
    QObject owner;
    // findChild() also searches below direct children, so it reaches the timers through the show.
    f.show_.setParent(&owner);
    EXPECT_EQ(owner.findChild<QTimer*>(QStringLiteral("TimerNext")), f.show_.TimerNext());
    EXPECT_EQ(owner.findChild<QTimer*>(QStringLiteral("TimerBack")), f.show_.TimerBack());
    EXPECT_EQ(f.timers(), QLatin1String("idle"));
    // Take the show back before the owner goes. The owner is destroyed first and would delete its
    // child, which is a member of the fixture and not on the heap.
    f.show_.setParent(nullptr);
}

TEST(Slideshow, IntervalIsWholeSecondsAndABadTextStartsNothing)
{
    SlideshowFixture f;
    f.show_.start(Forward, QStringLiteral("5"));
    EXPECT_EQ(f.show_.TimerNext()->interval(), 5000);
    f.show_.start(Backward, QStringLiteral("2"));
    EXPECT_EQ(f.show_.TimerBack()->interval(), 2000);
    // Both timers run by now; without this stop the idle check below could not tell that the bad
    // texts started nothing.
    f.show_.stop();

    EXPECT_THROW(f.show_.start(Forward, QStringLiteral("abc")), Error);
    EXPECT_THROW(f.show_.start(Backward, QString()), Error);
    EXPECT_EQ(f.timers(), QLatin1String("idle"));

    // The number is beyond a 32-bit int, and a QTimer interval is an int of milliseconds, so the
    // seconds are capped before they are multiplied.
    f.show_.start(Forward, QStringLiteral("999999999999"));
    EXPECT_EQ(f.show_.TimerNext()->interval(), MaxStepSeconds * 1000);
}

struct StepTextCase {
    const char* text;
    const char* checked; // nullptr: not a whole number
};

void PrintTo(const StepTextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StepTextTest : public ::testing::TestWithParam<StepTextCase> {};

// Numbers outside 2 to 86400 are replaced by the nearer limit, even one of 23 digits. Those inside
// keep their text as typed, so "+7" stays "+7". Text that is not a whole number throws.
TEST_P(StepTextTest, ElapsedKeepsAtLeastTwoSeconds)
{
    const StepTextCase& c = GetParam();
    if (c.checked)
        EXPECT_EQ(checkedStepText(QLatin1String(c.text)), QLatin1String(c.checked));
    else
        EXPECT_THROW(checkedStepText(QLatin1String(c.text)), Error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepTextTest,
    ::testing::Values(
        StepTextCase{"2", "2"}, StepTextCase{"5", "5"}, StepTextCase{"1", "2"}, StepTextCase{"0", "2"},
        StepTextCase{"-3", "2"}, StepTextCase{"+7", "+7"}, StepTextCase{"86400", "86400"},
        StepTextCase{"86401", "86400"}, StepTextCase{"99999999999999999999999", "86400"},
        StepTextCase{"", nullptr}, StepTextCase{"abc", nullptr}, StepTextCase{"2.5", nullptr},
        StepTextCase{"1e3", nullptr}));

// The question about a missing file, asked from a step of a running show.
TEST(MissingPictureDuringAShow, PausesAndRemovesTheRecordTheBoxNames)
{
    SlideshowFixture f;
    ScriptedDialogs dialogs;
    dialogs.answers = {true};
    // The callback refers to the very show being built, which works because it first runs at a
    // step. This show shares the fixture's dataset, while the fixture's own show stays idle.
    Slideshow show(f.pix_, [&] { askRemoveMissingRecord(f.pix_, dialogs, show, recordFile(f.pix_)); },
                   [] { return qint64(3); });
    dialogs.whileAsking = [&] {
        EXPECT_FALSE(show.TimerNext()->isActive()) << "paused while the question is open";
        show.step(Forward); // ticks that arrive meanwhile move nothing
        show.step(Forward);
    };
    show.start(Forward, QStringLiteral("2"));
    show.step(Forward); // moves to b, whose file is gone

    // One question only, although two more steps came while it was open. If they had moved the
    // dataset, the answer would have removed another record than the one named.
    EXPECT_EQ(dialogs.texts(QStringLiteral("askYesNo")),
              QStringList{QStringLiteral("/gone/b.jpg does not exist - Delete this file from database ?")});
    QStringList left;
    for (f.pix_.First(); !f.pix_.Eof(); f.pix_.Next())
        left << f.pix_.field(Field::Name).AsString();
    EXPECT_EQ(left, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_TRUE(show.TimerNext()->isActive()) << "the show goes on after the answer";
}

TEST(MissingPictureDuringAShow, NoKeepsTheRecordAndStopDuringTheQuestionHolds)
{
    SlideshowFixture f;
    ScriptedDialogs dialogs;
    dialogs.answers = {false};
    // Stops the show from inside the question, as a user might; the answer must not start the
    // timer again.
    dialogs.whileAsking = [&] { f.show_.stop(); };
    f.show_.start(Forward, QStringLiteral("2"));
    // Called directly and without a step, so the question is about a, the record the dataset
    // stands on.
    askRemoveMissingRecord(f.pix_, dialogs, f.show_, recordFile(f.pix_));
    EXPECT_EQ(f.pix_.RecordCount(), 3);
    EXPECT_EQ(f.timers(), QLatin1String("idle"));
}

TEST(MissingPictureDuringAShow, YesOnAnEmptyCatalogueFails)
{
    // No rows, so the dataset has no current record to name or delete.
    SlideshowFixture f(0, {});
    ScriptedDialogs dialogs;
    dialogs.answers = {true};
    // The question is still asked, and the failure comes only after the Yes; the kind of exception
    // is left open.
    EXPECT_ANY_THROW(askRemoveMissingRecord(f.pix_, dialogs, f.show_, recordFile(f.pix_)));
    EXPECT_EQ(dialogs.texts(QStringLiteral("askYesNo")),
              QStringList{QStringLiteral(" does not exist - Delete this file from database ?")});
}

} // namespace
