#include "toolkit/SystemSeam.h"

#include <QCoreApplication>
#include <QProcess>

namespace fotarium {

bool QtSystemSeam::startDetached(const QString& program)
{
    return QProcess::startDetached(program, {});
}

void QtSystemSeam::quitNow()
{
    // The event loop returns and main() ends; the main window is destroyed
    // without being closed, so nothing of its close handling runs.
    QCoreApplication::exit(0);
}

} // namespace fotarium
