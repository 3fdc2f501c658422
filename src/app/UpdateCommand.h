// The two UpDate menu commands: they hand over to the separate updater
// program "UpDater.Exe", looked for in the program's own folder.
#pragma once

#include <QString>

namespace fotarium {

class Dialogs;
class SystemSeam;

class UpdateCommand {
public:
    // programFolder ends with "/".
    UpdateCommand(const QString& programFolder, Dialogs& dialogs, SystemSeam& system);

    // Asks first; on Yes starts the updater and returns true, and the caller
    // then closes the main window normally. False when nothing was started.
    bool askAndStart();
    // Starts the updater without asking and ends the program at once, without
    // closing the main window.
    void startAndQuit();

private:
    // The updater's full path: the file in the program's folder named
    // "UpDater.Exe" in any letter case; empty when there is none.
    QString findUpdater() const;
    // Shows why the updater cannot be used, on one line or in paragraphs;
    // false when there is none to start.
    bool usable(const QString& updater, bool oneLine);
    bool start(const QString& updater);

    QString programFolder_;
    Dialogs& dialogs_;
    SystemSeam& system_;
};

} // namespace fotarium
