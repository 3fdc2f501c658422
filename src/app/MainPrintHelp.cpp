// Printing the picture on display, the print switches, help, About and update.
#include "app/Main.h"

#include "app/UpdateCommand.h"
#include "help/About.h"
#include "help/HelpTexts.h"
#include "help/Messg.h"
#include "printing/PicturePrintout.h"
#include "printing/PrintSwitches.h"
#include "toolkit/GradientPanel.h"
#include "viewer/PictureView.h"

#include <QAction>
#include <QApplication>

using namespace fotarium;

void TMainForm::Print2Click()
{
    // Asked once, before printing, so that the same answer goes to print() and decides below
    // whether FormActivate runs.
    const bool pictureOnDisplay = Pic->hasPicture();
    PicturePrintout printout(settings, resourceFolder(), dialogs());
    printout.print(pictureOnDisplay, Header1->caption());
    // The preview was a window of ours over the main window (the notice of
    // no picture is only a message box).
    if (pictureOnDisplay)
        FormActivate();
}

// The toggle's answer carries two texts that belong together: the value to keep in settings and
// the caption for the menu item. Both are taken from the same answer, so the menu keeps showing
// what the setting holds.
void TMainForm::AutoSize1Click()
{
    const SwitchToggle toggle = askAutoSize(settings.AutoSizeStr, dialogs());
    settings.AutoSizeStr = toggle.value;
    AutoSize1->setText(toggle.caption);
}

void TMainForm::AutoCentre1Click()
{
    const SwitchToggle toggle = askAutoCentre(settings.AutoCentreStr, dialogs());
    settings.AutoCentreStr = toggle.value;
    AutoCentre1->setText(toggle.caption);
}

void TMainForm::PrintFooter1Click()
{
    const SwitchToggle toggle = askPrintFooter(settings.AutoFooterStr, dialogs());
    settings.AutoFooterStr = toggle.value;
    PrintFooter1->setText(toggle.caption);
}

void TMainForm::showHelp(const QString& text)
{
    // The text is kept in the member first and handed on from there. The call below needs its
    // namespace, since the plain name would find this method instead.
    HelpText = text;
    fotarium::showHelp(this, HelpText, settings, resourceFolder(), dialogs());
    FormActivate();
}

void TMainForm::Begin1Click() { showHelp(beginText()); }
void TMainForm::Errors1Click() { showHelp(errorsText()); }
void TMainForm::Grids1Click() { showHelp(gridsText()); }
void TMainForm::Hints1Click() { showHelp(hintsText()); }

void TMainForm::SplashScreenClick()
{
    showHelp(windowsCompatibilityText(QCoreApplication::applicationFilePath(), ProgramFolder));
}

void TMainForm::About1Click()
{
    showAbout(this, settings);
    FormActivate();
}

void TMainForm::UpDate1Click()
{
    // A refusal or a failed start returns false and leaves the window open.
    if (UpdateCommand(ProgramFolder, dialogs(), *system_).askAndStart())
        close();
}

// No close() here: the command itself asks the system to quit, and only once the updater has
// started.
void TMainForm::UpDate2Click() { UpdateCommand(ProgramFolder, dialogs(), *system_).startAndQuit(); }
