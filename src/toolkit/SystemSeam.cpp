#include "toolkit/SystemSeam.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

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

bool QtSystemSeam::openFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace fotarium
