// Folder trees for the catalogue benchmarks, made under /tmp and removed
// again when the object goes, and a timer that keeps the fastest of a few runs.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace fotarium::bench {

class BenchTree {
public:
    // folders leaf folders (in groups of 100 below top folders), each with
    // filesPerFolder files of which matchingPerFolder end in .jpg or .JPG.
    BenchTree(int folders, int filesPerFolder, int matchingPerFolder);
    ~BenchTree();
    BenchTree(const BenchTree&) = delete;
    BenchTree& operator=(const BenchTree&) = delete;

    QString root() const { return root_; }      // the tree, without a trailing "/"
    QString scratch() const { return scratch_; } // a folder beside it for other files

private:
    QString base_;
    QString root_;
    QString scratch_;
};

// Seconds of the fastest of runs calls of work, each after prepare (untimed).
double fastest(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {});

// Seconds a command takes, its output thrown away.
double runCommand(const QString& program, const QStringList& arguments);

// One line: the figure, then (when given) the comparison and the ratio, and the goal.
void printFigure(const char* what, double seconds, const char* goal, const char* against = nullptr,
                 double comparison = 0);

} // namespace fotarium::bench
