// The tag commands over a catalogue of 100,000 records (or as many as the
// first argument says) of a kind (phone by default; see
// bench/support/BenchCatalogues.h), each against the same number of committed
// statements through the C API plus one read of the table in Name order, in
// the same run.
//
//   build/bench/catalogue/tag_commands_bench [records] [kind]
#include "catalogue/CatalogueCommands.h"
#include "catalogue/Dataset.h"
#include "catalogue/ListQueries.h"
#include "catalogue/TagCommands.h"
#include "support/BenchTree.h"
#include "support/CommandBench.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace fotarium;
using namespace fotarium::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const std::optional<Collection> collection =
        argc > 2 ? collectionNamed(QString::fromLocal8Bit(argv[2])) : defaultCollection();
    if (!collection) {
        std::fprintf(stderr, "kind: one of %s\n", qPrintable(catalogueNames().join(QStringLiteral(", "))));
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int tenth = records / 10;
    int changed = 0;

    // "Same ? " reads the whole table again before its walk; that and one
    // commit per tag are the two parts it cannot do without.
    const Rows repeated = catalogueRows(*collection, records, 0, tenth);
    const double read = orderedRead(repeated);
    std::printf("%d records (%s); reading them in Name order, C API: %.3f s\n", records, qPrintable(collection->name()), read);
    const double same = timeCommand(repeated, tagRepeatedNames, changed);
    std::printf("%d records tagged\n", changed);
    const int sameTagged = changed;
    const double reopen = timeCommand(repeated, [](Dataset& pix) {
        openList(pix, ListQuery::ForTagging);
        return 0;
    }, changed);
    // As many UPDATEs as "Same ? " stored: a camera's names repeat of themselves.
    std::vector<qint64> repeatedRefs;
    for (const test::FixtureRow& row : repeated) {
        if (int(repeatedRefs.size()) < sameTagged)
            repeatedRefs.push_back(row.Ref);
    }
    const double updates = rawCommits(repeated, "UPDATE MyPics SET Tag = 'y' WHERE Ref = ?", repeatedRefs);
    printFigure("\"Same ? \"", same, "<= 1.5x", "committed UPDATEs + ordered read", updates + read);
    printFigure("  of which reading the list again", reopen, nullptr);
    printFigure("  the committed UPDATEs alone, C API", updates, nullptr);

    const Rows tagged = catalogueRows(*collection, records, tenth, 0);
    const double rem = timeCommand(tagged, clearTags, changed);
    std::printf("%d tags cleared\n", changed);
    printFigure("\"Rem\"", rem, "<= 1.5x", "committed UPDATEs + ordered read", updates + read);
    const double clr = timeCommand(tagged, removeTaggedRecords, changed);
    std::printf("%d records removed\n", changed);
    const double deletes = rawCommits(tagged, "DELETE FROM MyPics WHERE Ref = ?", taggedRefs(tagged));
    printFigure("\"Clr Tag \"", clr, "<= 1.5x", "committed DELETEs + ordered read", deletes + read);
    return 0;
}
