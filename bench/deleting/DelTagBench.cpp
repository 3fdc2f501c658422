// "Del Tag" of 1,000 tagged files among 10,000 records, against rm of the
// same files and against rm plus the same committed DELETEs, in the same run.
//
//   build/bench/deleting/del_tag_bench
#include "deleting/DeleteCommands.h"
#include "deleting/PictureFileDeleter.h"
#include "support/BenchTree.h"
#include "support/CommandBench.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace fotarium;
using namespace fotarium::bench;

namespace {

void makeFiles(const QStringList& files)
{
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || ::ftruncate(fd, 100'000) != 0)
            throw std::runtime_error("cannot make a file");
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int changed = 0;

    const BenchTree tree(0, 0, 0);
    const QString folder = tree.scratch() + QLatin1Char('/');
    Rows rows = catalogueRows(10'000, 1'000, 0);
    QStringList files;
    for (test::FixtureRow& row : rows) {
        row.Path = folder;
        if (row.Tag == QLatin1String("y"))
            files << folder + row.Name;
    }
    const double rm = fastest(3, [&] { runCommand(QStringLiteral("rm"), files); }, [&] { makeFiles(files); });
    std::unique_ptr<test::TempCatalogue> catalogue;
    std::unique_ptr<Program> program;
    const double delTag = fastest(3, [&] { changed = deleteTaggedFiles(program->pix, PictureFileDeleter({})).filesDeleted; }, [&] {
        makeFiles(files);
        program.reset();
        catalogue = std::make_unique<test::TempCatalogue>(rows);
        program = std::make_unique<Program>(*catalogue);
    });
    std::printf("%d files deleted\n", changed);
    printFigure("\"Del Tag\" of 1,000 files", delTag, "<= 2x rm", "rm", rm);
    const double fileDeletes = rawCommits(rows, "DELETE FROM MyPics WHERE Ref = ?", taggedRefs(rows));
    printFigure("  the same", delTag, nullptr, "rm + 1,000 committed DELETEs", rm + fileDeletes);
    return 0;
}
