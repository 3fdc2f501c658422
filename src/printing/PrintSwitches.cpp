/*
 * Asks a yes/no question for each print switch and turns the answer into the value to keep,
 * together with the caption that shows it. The three public functions supply only their wording
 * and share one helper.
 */
#include "printing/PrintSwitches.h"

#include "toolkit/Dialogs.h"

namespace fotarium {

namespace {

SwitchToggle toggle(const QString& question, const QString& captionPrefix, const QString& current,
                    Dialogs& dialogs)
{
    const bool yes = dialogs.askYesNo(question + QStringLiteral("\r\n\r\nCurrently  :  ") + current);
    const QString value = yes ? QStringLiteral("Yes") : QStringLiteral("No");
    // Value and caption come from the same answer, so they agree; the current value only appears
    // in the question.
    return {value, captionPrefix + value};
}

} // namespace

SwitchToggle askAutoSize(const QString& AutoSizeStr, Dialogs& dialogs)
{
    return toggle(QStringLiteral("Auto-Size Printed Image ?"), QStringLiteral("AutoSize  :  "), AutoSizeStr,
                  dialogs);
}

SwitchToggle askAutoCentre(const QString& AutoCentreStr, Dialogs& dialogs)
{
    return toggle(QStringLiteral("Centre Printed Image ?"), QStringLiteral("AutoCentre  :  "), AutoCentreStr,
                  dialogs);
}

SwitchToggle askPrintFooter(const QString& AutoFooterStr, Dialogs& dialogs)
{
    return toggle(QStringLiteral("Print Footer ?"), QStringLiteral("Print Footer  :  "), AutoFooterStr, dialogs);
}

} // namespace fotarium
