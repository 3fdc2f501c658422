/*
 * Holds the wording of the help pages, built afresh at each call from a list with one entry per
 * line. joinLines puts in the breaks, so the entries carry none themselves. The first entry
 * matters beyond its wording: the help window and the printout both take the first line of the
 * text they show as their heading.
 */
#include "help/HelpTexts.h"

#include <QStringList>

namespace fotarium {

namespace {

// Breaks go between entries and not after the last, so "A", "", "B" becomes A, a blank line and B,
// with nothing trailing. An empty entry is thus a blank line, and two in a row leave a wider gap.
QString joinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

} // namespace

// Refers to tabs, columns and buttons by their captions, so a renamed control needs its line
// changed here too.
QString beginText()
{
    return joinLines({
        "Begin Use :",
        "",
        "This Software displays JPG PICTURES",
        "",
        "It also does a slideshow - where the display interval may be altered.",
        "",
        "Go to the Search Tab.",
        "Navigate the Tree on the right to a PICTURES folder.",
        "",
        "Click the Add button.",
        "",
        "",
        "VIEWING",
        "",
        "Click a file in the View Tab Grid to view it.",
        "Slideshow controls are on the top of the View Tab.",
        "",
        "To Delete Files from the View Grid",
        "Tag files (place y in the Tag column) on the View Grid.",
        "Click the button below the grid.",
    });
}

QString errorsText()
{
    return joinLines({
        "FILE Errors :",
        "",
        "The included database collects directions to each file (File Path).",
        "",
        "Do NOT change the Folders or Files or the File Paths will become invalid.",
        "",
        "",
        "FILE Errors may also be caused by some files being Read Only.",
        "",
        "Remedy : - ",
        "",
        "Use Explorer ... Select ALL files in the Folder ( Ctrl A )",
        "Right Click them ",
        "Clear the Read Only box.",
    });
}

// The last entry is one long paragraph on purpose of layout: the help window wraps it to its own
// width, whereas breaks put in here would stay fixed when the window is resized. The leading
// spaces of the indented lines are part of the text.
QString gridsText()
{
    return joinLines({
        "GRIDS :",
        "",
        "F2 key allows cell editing.",
        "",
        "Right Mouse Click enables Copy / Cut / Paste.",
        "",
        "Control + Home Keys : go to First record",
        "",
        "Control + End Keys : go to Last record",
        "",
        "Home Key : go to First column",
        "",
        "End Key : go to Last column",
        "",
        "Enter or Tab Key : move to next column to right",
        "",
        "Shift + Tab Key : move to next column to left",
        "",
        "",
        "Grid Columns may be manipulated: ",
        "   Use the grid Header and the mouse cursor to resize OR move columns",
        "   Position mouse over column (Header) separator to resize.",
        "",
        "For most Columns, IF the cursor is in a given column, then clicking the Grid Title Bar will sort all current records according to that field of data (and the Title of the sorting column may become red and bold) - this order is reflected in any Reports.",
    });
}

// The heading's leading space is kept by firstLine and so reaches the window's heading. The two
// breaks are added outside joinLines, which ends without one; in the help window they become two
// empty paragraphs at the end.
QString hintsText()
{
    return joinLines({
        " HINTS :",
        "",
        "  Short-term popup or \"Fly-By\" Help Prompts indicate component functions.",
        "",
        "  Hints are also displayed on the Status bar at the bottom of the page.",
        "",
        "  (The status bar hints remain visible even after the \"Fly-By\" prompt disappears).",
        "",
        " Grid Fields (Columns) sorting may be changed by making active the desired column, and then clicking that columns Grid Title",
    }) + QStringLiteral("\r\n\r\n");
}

// Both arguments go in exactly as given, without a check, so an empty one leaves a gap in its
// sentence. With "C:/App/app.exe" and "C:/App/" the shortcut line names the first and ends with
// the second. Those entries start from a QStringLiteral because two plain literals cannot be
// joined with +. The closing advice about the ENTER key relies on the help window giving its Close
// button the focus.
QString windowsCompatibilityText(const QString& programFile, const QString& programFolder)
{
    return joinLines({
        " WINDOWS COMPATIBILITY :",
        "",
        "  Ensure that Regional Dates are set to dd/mm/yy (not dd-mm-yy)",
        "",
        "  The product \\Data folder must have access Permissions.  ",
        "  To check, use Explorer, Right-Click Product Folder, select Properties/Security.  ",
        "  Click Edit, ALLOW \"All Application Packages\", Users then Save.",
        "",
        "",
        "  It is also STRONGLY recommended that you ensure UAC (User Access Control) is turned Down or OFF",
        "  UAC indiscriminently and seriously limits what software and users can do on a computer.",
        "  Go to Control Panel / User Accounts",
        "  Select the accounts and turn UAC OFF",
        "",
        QStringLiteral("  Shortcuts to  ") + programFile
            + QStringLiteral("  should have their \"Start In Properties\" set to  ") + programFolder,
        "",
        QStringLiteral("  BEFORE first use, READ the  Deployment.Rtf  file - found in ") + programFolder
            + QStringLiteral(" Letters.") + QStringLiteral("  -  This is ESPECIALLY important if you use Windows Vista !"),
        "",
        "  Just hit the ENTER key to close this Help Form (as long as nothing on the form has been clicked).",
    });
}

} // namespace fotarium
