// A temporary folder for one test, with XDG_DATA_HOME, XDG_STATE_HOME and
// XDG_CACHE_HOME pointing inside it ("xdg/", "state/" and "cache/") so that
// the data folder, the log's fallback folder and the cache of the code under
// test are private to the test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace fotarium::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    QString path() const { return dir_.path() + QLatin1Char('/'); } // with a trailing "/"
    // Writes a file (making its folders) and returns its full path.
    QString write(const QString& relative, const QByteArray& bytes = {}) const;

private:
    struct SavedVariable {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    void point(const char* variable, const QString& relative);
    QTemporaryDir dir_;
    std::vector<SavedVariable> saved_;
};

} // namespace fotarium::test
