// What the benchmarks of the catalogue's commands share: catalogues of
// made-up records, a program's dataset over them, and the two floors every
// command is compared with (committed single-row statements through the C
// API, and one read of the table in Name order).
#pragma once

#include "catalogue/Database.h"
#include "catalogue/Dataset.h"
#include "support/BenchCatalogues.h"
#include "support/TempCatalogue.h"

#include <QtGlobal>

#include <functional>
#include <vector>

namespace fotarium::bench {

using Rows = std::vector<test::FixtureRow>;

// `count` records of distinct names, then `tagged` of them tagged "y" and,
// for "Same ? ", `repeated` of them renamed to repeat the name before them.
Rows catalogueRows(int count, int tagged, int repeated);
// The same over a catalogue of that kind, whose names may repeat already.
Rows catalogueRows(const Collection& collection, int count, int tagged, int repeated);

// A dataset open on all records, sorted by Name, as after start-up.
struct Program {
    explicit Program(const test::TempCatalogue& catalogue);
    Database db;
    Dataset pix;
};

// Seconds of the faster of two runs of command, each on a fresh catalogue of rows.
double timeCommand(const Rows& rows, const std::function<int(Dataset&)>& command, int& changed);

// The floor under every command that commits once per record: the same
// number of single-row statements, each committed, straight through the C API.
double rawCommits(const Rows& rows, const char* sql, const std::vector<qint64>& refs);

// The other floor: reading every row once, in Name order, as a list is read.
double orderedRead(const Rows& rows);

std::vector<qint64> taggedRefs(const Rows& rows);

} // namespace fotarium::bench
