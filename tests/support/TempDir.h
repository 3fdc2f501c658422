// A temporary folder for one test, with XDG_DATA_HOME pointing inside it so
// that the data folder of the code under test is private to the test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fotarium::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    QString path() const { return dir_.path() + QLatin1Char('/'); } // with a trailing "/"
    // Writes a file (making its folders) and returns its full path.
    QString write(const QString& relative, const QByteArray& bytes = {}) const;

private:
    QTemporaryDir dir_;
    QByteArray oldDataHome_;
    bool hadDataHome_;
};

} // namespace fotarium::test
