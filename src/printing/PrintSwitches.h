// The three switches of the Print menu: each asks whether it should be on,
// and gives back the new value and the menu item's caption.
#pragma once

#include <QString>

namespace fotarium {

class Dialogs;

struct SwitchToggle {
    QString value;   // "Yes" or "No"
    QString caption; // for the menu item, e.g. "AutoSize  :  Yes"
};

SwitchToggle askAutoSize(const QString& AutoSizeStr, Dialogs& dialogs);
SwitchToggle askAutoCentre(const QString& AutoCentreStr, Dialogs& dialogs);
SwitchToggle askPrintFooter(const QString& AutoFooterStr, Dialogs& dialogs);

} // namespace fotarium
