// A temporary folder for one test, with XDG_DATA_HOME, XDG_STATE_HOME and
// XDG_CACHE_HOME pointing inside it ("xdg/", "state/" and "cache/") so that
// the data folder, the log's fallback folder and the cache of the code under
// test are private to the test.
#pragma once

#include "support/ScopedEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fotarium::test {

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path() + QLatin1Char('/'); } // with a trailing "/"
    // Writes a file (making its folders) and returns its full path.
    QString write(const QString& relative, const QByteArray& bytes = {}) const;

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
};

} // namespace fotarium::test
