/*
 * Calls each of the three print-switch questions with a scripted answer and checks the question's
 * text, the new value and the menu-style caption. The answer alone decides the new value; the
 * current one is only shown in the question, exactly as stored, even when it is empty or in lower
 * case.
 */
#include "printing/PrintSwitches.h"

#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace fotarium;

namespace {

struct ToggleCase {
    // The three functions share this signature, so one table can cover them all.
    SwitchToggle (*toggle)(const QString&, Dialogs&);
    const char* current;
    bool answer;
    const char* question;
    SwitchToggle expected;
};

} // namespace

TEST(PrintSwitches, AskWithTheCurrentValueAndGiveTheNewValueAndCaption)
{
    const ToggleCase cases[]{
        {askAutoSize, "No", true, "Auto-Size Printed Image ?\r\n\r\nCurrently  :  No", {"Yes", "AutoSize  :  Yes"}},
        {askAutoSize, "yes", false, "Auto-Size Printed Image ?\r\n\r\nCurrently  :  yes", {"No", "AutoSize  :  No"}},
        {askAutoCentre, "Yes", false, "Centre Printed Image ?\r\n\r\nCurrently  :  Yes",
         {"No", "AutoCentre  :  No"}},
        {askAutoCentre, "", true, "Centre Printed Image ?\r\n\r\nCurrently  :  ", {"Yes", "AutoCentre  :  Yes"}},
        {askPrintFooter, "No", true, "Print Footer ?\r\n\r\nCurrently  :  No", {"Yes", "Print Footer  :  Yes"}},
        {askPrintFooter, "Yes", false, "Print Footer ?\r\n\r\nCurrently  :  Yes", {"No", "Print Footer  :  No"}},
    };
    for (const auto& c : cases) {
        // New dialogs for each case, so the record holds just the one question.
        ScriptedDialogs dialogs;
        dialogs.answers = {c.answer};
        const SwitchToggle result = c.toggle(QString::fromLatin1(c.current), dialogs);
        EXPECT_EQ(dialogs.texts("askYesNo"), QStringList{QString::fromLatin1(c.question)});
        EXPECT_EQ(result.value, c.expected.value) << c.question;
        EXPECT_EQ(result.caption, c.expected.caption) << c.question;
    }
}
