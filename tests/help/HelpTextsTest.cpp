/*
 * Pins the wording of the help texts down to blank lines, trailing spaces and line ends. The texts
 * without parameters run through one table of function, expected text and line count. The
 * compatibility text takes the program's path and folder, so it has a test of its own, which calls
 * it with two different pairs. Whoever changes a help text has to change the expected one here
 * too, and the line count if lines are added or removed.
 */
#include "help/HelpTexts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace fotarium;

namespace {

// One row of the table below. The text is held as a plain function pointer, so only functions
// without parameters fit; the field what is printed when a check fails, to tell the rows apart.
struct TextCase {
    const char* what;
    QString (*text)();
    const char* expected;
    int lines;
};

} // namespace

TEST(HelpTexts, AreExactlyTheFixedLines)
{
    // The line count is the number of pieces between the CR LF pairs, so it is one more than the
    // number of pairs. Hints ends in two pairs and therefore counts two empty pieces at its end:
    // nine up to its last sentence and two more make 11. Errors ends without a pair, and its 14
    // lines are joined by 13.
    const TextCase cases[]{
        {"Begin", beginText,
         "Begin Use :\r\n"
         "\r\n"
         "This Software displays JPG PICTURES\r\n"
         "\r\n"
         "It also does a slideshow - where the display interval may be altered.\r\n"
         "\r\n"
         "Go to the Search Tab.\r\n"
         "Navigate the Tree on the right to a PICTURES folder.\r\n"
         "\r\n"
         "Click the Add button.\r\n"
         "\r\n"
         "\r\n"
         "VIEWING\r\n"
         "\r\n"
         "Click a file in the View Tab Grid to view it.\r\n"
         "Slideshow controls are on the top of the View Tab.\r\n"
         "\r\n"
         "To Delete Files from the View Grid\r\n"
         "Tag files (place y in the Tag column) on the View Grid.\r\n"
         "Click the button below the grid.",
         20},
        {"Errors", errorsText,
         "FILE Errors :\r\n"
         "\r\n"
         "The included database collects directions to each file (File Path).\r\n"
         "\r\n"
         "Do NOT change the Folders or Files or the File Paths will become invalid.\r\n"
         "\r\n"
         "\r\n"
         "FILE Errors may also be caused by some files being Read Only.\r\n"
         "\r\n"
         "Remedy : - \r\n"
         "\r\n"
         "Use Explorer ... Select ALL files in the Folder ( Ctrl A )\r\n"
         "Right Click them \r\n"
         "Clear the Read Only box.",
         14},
        {"Grids", gridsText,
         "GRIDS :\r\n"
         "\r\n"
         "F2 key allows cell editing.\r\n"
         "\r\n"
         "Right Mouse Click enables Copy / Cut / Paste.\r\n"
         "\r\n"
         "Control + Home Keys : go to First record\r\n"
         "\r\n"
         "Control + End Keys : go to Last record\r\n"
         "\r\n"
         "Home Key : go to First column\r\n"
         "\r\n"
         "End Key : go to Last column\r\n"
         "\r\n"
         "Enter or Tab Key : move to next column to right\r\n"
         "\r\n"
         "Shift + Tab Key : move to next column to left\r\n"
         "\r\n"
         "\r\n"
         "Grid Columns may be manipulated: \r\n"
         "   Use the grid Header and the mouse cursor to resize OR move columns\r\n"
         "   Position mouse over column (Header) separator to resize.\r\n"
         "\r\n"
         "For most Columns, IF the cursor is in a given column, then clicking the Grid Title Bar will sort all current records according to that field of data (and the Title of the sorting column may become red and bold) - this order is reflected in any Reports.",
         24},
        {"Hints", hintsText,
         " HINTS :\r\n"
         "\r\n"
         "  Short-term popup or \"Fly-By\" Help Prompts indicate component functions.\r\n"
         "\r\n"
         "  Hints are also displayed on the Status bar at the bottom of the page.\r\n"
         "\r\n"
         "  (The status bar hints remain visible even after the \"Fly-By\" prompt disappears).\r\n"
         "\r\n"
         " Grid Fields (Columns) sorting may be changed by making active the desired column, and then clicking that columns Grid Title\r\n\r\n",
         11},
    };
    for (const auto& c : cases) {
        const QString text = c.text();
        // EXPECT lets the loop go on after a mismatch, so that one run reports all the texts that
        // differ.
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.what;
        EXPECT_EQ(text.split(QStringLiteral("\r\n")).size(), c.lines) << c.what;
        // Matches a CR without an LF after it, or an LF without a CR before it. A text "a\nb"
        // would be caught by the second half, while "a\r\nb" matches neither, so mixed line ends
        // cannot slip in.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n")))) << c.what;
    }
}

// The program's path appears once in the text and its folder twice. Both are inserted just as
// passed, so the folder has to bring its own trailing slash: "/opt/fotarium/" followed by "
// Letters." gives "/opt/fotarium/ Letters.".
TEST(HelpTexts, WindowsCompatibilityNamesTheProgramAndItsFolderAtEachCall)
{
    const QString first = windowsCompatibilityText(QStringLiteral("/opt/fotarium/fotarium"), QStringLiteral("/opt/fotarium/"));
    const QStringList lines = first.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 19);
    // Compared as a list of lines, so that a failure points to the first line that differs instead
    // of showing one long string.
    const QStringList expected{
        QStringLiteral(" WINDOWS COMPATIBILITY :"),
        QStringLiteral(""),
        QStringLiteral("  Ensure that Regional Dates are set to dd/mm/yy (not dd-mm-yy)"),
        QStringLiteral(""),
        QStringLiteral("  The product \\Data folder must have access Permissions.  "),
        QStringLiteral("  To check, use Explorer, Right-Click Product Folder, select Properties/Security.  "),
        QStringLiteral("  Click Edit, ALLOW \"All Application Packages\", Users then Save."),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("  It is also STRONGLY recommended that you ensure UAC (User Access Control) is turned Down or OFF"),
        QStringLiteral("  UAC indiscriminently and seriously limits what software and users can do on a computer."),
        QStringLiteral("  Go to Control Panel / User Accounts"),
        QStringLiteral("  Select the accounts and turn UAC OFF"),
        QStringLiteral(""),
        QStringLiteral("  Shortcuts to  /opt/fotarium/fotarium  should have their \"Start In Properties\" set to  /opt/fotarium/"),
        QStringLiteral(""),
        QStringLiteral("  BEFORE first use, READ the  Deployment.Rtf  file - found in /opt/fotarium/ Letters.  -  This is ESPECIALLY important if you use Windows Vista !"),
        QStringLiteral(""),
        QStringLiteral("  Just hit the ENTER key to close this Help Form (as long as nothing on the form has been clicked)."),
    };
    EXPECT_EQ(lines, expected);
    // A second call with other paths would fail if the text were built once and kept from the
    // first call.
    const QString second = windowsCompatibilityText(QStringLiteral("/home/ann/bin/fotarium"), QStringLiteral("/home/ann/bin/"));
    EXPECT_TRUE(second.contains(QStringLiteral("  Shortcuts to  /home/ann/bin/fotarium  should have")));
    EXPECT_TRUE(second.contains(QStringLiteral("found in /home/ann/bin/ Letters.")));
}
