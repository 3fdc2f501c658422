/*
 * Finds the updater in the program's folder, checks that it can be run and starts it as a separate
 * process. Both public commands look the file up afresh on each call and share the same check and
 * start, which tell the user about a failure through the dialogs. The command that asks first
 * returns its result for the caller to act on, while the other quits through the system seam.
 */
#include "app/UpdateCommand.h"

#include "toolkit/Dialogs.h"
#include "toolkit/SystemSeam.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace fotarium {

namespace {

const QString updaterName = QStringLiteral("UpDater.Exe");
const QString downloadAddress = QStringLiteral("https://www.example.com/fotarium/updater/");

// With parts A and B, gives "A B" on one line, or A and B with an empty line between them.
QString joined(const QStringList& parts, bool oneLine)
{
    return parts.join(oneLine ? QStringLiteral(" ") : QStringLiteral("\r\n\r\n"));
}

} // namespace

UpdateCommand::UpdateCommand(const QString& programFolder, Dialogs& dialogs, SystemSeam& system)
    : programFolder_(programFolder), dialogs_(dialogs), system_(system)
{
}

QString UpdateCommand::findUpdater() const
{
    // All kinds of entry are listed, so a folder bearing the updater's name is found too and is
    // then refused as not executable rather than reported as not installed.
    const QStringList names = QDir(programFolder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    QString found;
    for (const QString& name : names) {
        if (name.compare(updaterName, Qt::CaseInsensitive) != 0)
            continue;
        // The exact spelling wins when several spellings lie side by side.
        if (found.isEmpty() || name == updaterName)
            found = name;
    }
    // Plain concatenation, which relies on the folder's closing slash: "/opt/app/" and
    // "updater.exe" give "/opt/app/updater.exe".
    return found.isEmpty() ? QString() : programFolder_ + found;
}

bool UpdateCommand::usable(const QString& updater, bool oneLine)
{
    if (updater.isEmpty()) {
        dialogs_.notice(joined({QStringLiteral("The updater program is not installed. Please download it "
                                               "from our web site at the address below."),
                                QLatin1Char(' ') + downloadAddress,
                                QStringLiteral("Then place %1 in this program's folder (%2) and make it "
                                               "executable.")
                                    .arg(updaterName, programFolder_)},
                               oneLine));
        return false;
    }
    const QFileInfo info(updater);
    // Both tests are needed, since a folder commonly carries the execute permission as well.
    if (!info.isFile() || !info.isExecutable()) {
        dialogs_.notice(joined({QStringLiteral("The updater %1 cannot be started: it is not an executable "
                                               "file.")
                                    .arg(updater),
                                QStringLiteral("Please download it again from %1 and make it executable.")
                                    .arg(downloadAddress)},
                               oneLine));
        return false;
    }
    return true;
}

bool UpdateCommand::start(const QString& updater)
{
    if (system_.startDetached(updater))
        return true;
    dialogs_.error(QStringLiteral("The updater %1 could not be started.").arg(updater));
    return false;
}

bool UpdateCommand::askAndStart()
{
    const QString updater = findUpdater();
    if (!usable(updater, false))
        return false;
    // Asked only after the check has passed, so nobody agrees to start an updater that cannot run.
    if (!dialogs_.askYesNo(QStringLiteral("Close and then use the UpGrader program\r\n\r\n (which opens now)\r\n\r\n"
                                          " to download the product update ?")))
        return false;
    return start(updater);
}

void UpdateCommand::startAndQuit()
{
    const QString updater = findUpdater();
    // The order matters: each step runs only if the one before succeeded, so the program keeps
    // running when no updater was started.
    if (usable(updater, true) && start(updater))
        system_.quitNow();
}

} // namespace fotarium
