/*
 * Feeds a help text and the logo into a report layout. print loads and checks the layout, stores
 * the text and logo in members, and opens the preview; the report's event then copies the members
 * into the layout's components.
 */
#include "help/HelpPrintout.h"

#include "toolkit/ColourText.h"
#include "toolkit/ReportPreview.h"
#include "picture/PictureDecoder.h"

#include <QRegularExpression>

namespace fotarium {

// Stops at the first CR or LF, so either kind of break works. A text that starts with a break
// gives an empty line, one without a break comes back whole.
QString firstLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    return text.section(lineBreak, 0, 0);
}

HelpPrintout::HelpPrintout(const QString& resourceFolder, Dialogs& dialogs)
    : RptMsg(colourFromText), resourceFolder_(resourceFolder), dialogs_(dialogs)
{
    // The handler keeps a pointer to this object, so the object must stay where it was built.
    RptMsg.onBeforePrint = [this](ReportComponent& component) { RptMsgBeforePrint(component); };
}

void HelpPrintout::print(const QString& text)
{
    RptMsg.loadFromFile(resourceFolder_ + QStringLiteral("RptMsg.fr3"));
    // The event fills in all four; a layout without one is refused before
    // anything is shown.
    RptMsg.text(QStringLiteral("RptHead"));
    RptMsg.text(QStringLiteral("Msg"));
    RptMsg.component(QStringLiteral("RptGrad2"));
    RptMsg.picture(QStringLiteral("Picture1"));
    // Both members must be set before the preview opens, because the event reads them.
    text_ = text;
    logo_ = decodePicture(resourceFolder_ + QStringLiteral("Logo.Jpg"));
    showPreview(RptMsg, dialogs_);
}

void HelpPrintout::RptMsgBeforePrint(ReportComponent&)
{
    RptMsg.text(QStringLiteral("RptHead")).text = firstLine(text_);
    RptMsg.text(QStringLiteral("Msg")).text = text_;
    RptMsg.component(QStringLiteral("RptGrad2")).visible = false;
    RptMsg.picture(QStringLiteral("Picture1")).picture = logo_;
}

} // namespace fotarium
