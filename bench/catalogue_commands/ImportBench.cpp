// The folder search and the import over a tree of 100,000 files in 1,000
// folders, 80,000 of them pictures, each against its comparison in the same run.
#include "BenchTree.h"
#include "catalogue/ScanFolder.h"

#include <QCoreApplication>

#include <cstdio>

using namespace fotarium;
using namespace fotarium::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchTree tree(1000, 100, 80);
    const QString mask = QStringLiteral("*.JPG");
    qsizetype found = 0;
    ScanFolder(tree.root(), mask, true); // warms the directory cache for both sides

    const double scan = fastest(3, [&] { found = ScanFolder(tree.root(), mask, true).size(); });
    double find = 1e9;
    for (int run = 0; run < 3; ++run)
        find = std::min(find, runCommand(QStringLiteral("find"), {tree.root(), QStringLiteral("-iname"), QStringLiteral("*.jpg"),
                                                                  QStringLiteral("-printf"), QStringLiteral("%T@ %s\\n")}));
    std::printf("%lld files found\n", static_cast<long long>(found));
    printFigure("scan", scan, "find", find, 1.5);
    return 0;
}
