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

SwitchToggle AutoSize1Click(const QString& AutoSizeStr, Dialogs& dialogs);
SwitchToggle AutoCentre1Click(const QString& AutoCentreStr, Dialogs& dialogs);
SwitchToggle PrintFooter1Click(const QString& AutoFooterStr, Dialogs& dialogs);

} // namespace fotarium
