// "Del Tag" of 1,000 tagged files among the records of a catalogue (10,000,
// or as many as the argument says), every record with a file of its own,
// against rm of the same files plus one stat() of every other record's file,
// and against rm plus the same committed DELETEs, in the same run.
//
//   build/bench/deleting/del_tag_bench [records]
#include "deleting/DeleteCommands.h"
#include "deleting/PictureFileDeleter.h"
#include "support/BenchTree.h"
#include "support/CommandBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

void makeFiles(const QStringList& files, off_t size)
{
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || ::ftruncate(fd, size) != 0)
            throw std::runtime_error("cannot make a file");
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10'000;
    constexpr int tagged = 1'000;
    if (records < tagged) {
        std::fprintf(stderr, "usage: del_tag_bench [records, at least %d]\n", tagged);
        return 2;
    }
    int changed = 0;

    const BenchTree tree(0, 0, 0);
    Rows rows = catalogueRows(records, tagged, 0);
    QStringList files;
    QStringList others;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        test::FixtureRow& row = rows[i];
        // A thousand files a folder, as a camera's card holds them.
        row.Path = tree.scratch() + QStringLiteral("/%1/").arg(i / 1'000);
        if (i % 1'000 == 0)
            QDir().mkpath(row.Path);
        (row.Tag == QLatin1String("y") ? files : others) << row.Path + row.Name;
    }
    makeFiles(others, 0);
    std::vector<QByteArray> otherPaths;
    otherPaths.reserve(std::size_t(others.size()));
    for (const QString& file : others)
        otherPaths.push_back(QFile::encodeName(file));

    const double rm = fastest(3, [&] { runCommand(QStringLiteral("rm"), files); }, [&] { makeFiles(files, 100'000); });
    const double stats = fastest(3, [&] {
        struct stat info;
        for (const QByteArray& path : otherPaths) {
            if (::stat(path.constData(), &info) != 0)
                throw std::runtime_error("a record's file is missing");
        }
    });
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<Program> program;
    const double delTag = fastest(3, [&] {
        changed = deleteTaggedFiles(program->pix, PictureFileDeleter::forCatalogue(catalogue->fileName())).filesDeleted;
    }, [&] {
        makeFiles(files, 100'000);
        program.reset();
        catalogue = std::make_unique<test::TempCatalogue>(rows);
        program = std::make_unique<Program>(*catalogue);
    });
    std::printf("%d files deleted among %d records\n", changed, records);
    const std::string what = "\"Del Tag\" of 1,000 files among " + std::to_string(records) + " records";
    printFigure(what.c_str(), delTag, "<= 2x", "rm + a stat of every other record's file", rm + stats);
    printFigure("  the same", delTag, nullptr, "rm", rm);
    const double fileDeletes = rawCommits(rows, "DELETE FROM MyPics WHERE Ref = ?", taggedRefs(rows));
    printFigure("  the same", delTag, nullptr, "rm + 1,000 committed DELETEs", rm + fileDeletes);
    return 0;
}
