/*
 * Tests the path from a caught exception to a log line and an error box. logException() appends
 * the outermost message with its time to the log, then shows the innermost message, closed with a
 * full stop where one is due. The helpers build plain and nested exceptions as exception pointers,
 * and dialog doubles record the box instead of showing it. A fixed time is passed in, so whole log
 * lines can be compared.
 */
#include "app/ExceptionLog.h"
#include "support/TempDir.h"
#include "core/DateTimeText.h"
#include "core/Error.h"
#include "support/ImmutableFile.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

using namespace fotarium;

namespace {

// The marker text keeps a log that cannot be opened apart from one that is merely empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs make and hands back what it threw; the pointer keeps the exception alive after the catch
// block. It is null when make throws nothing.
template <typename Make> std::exception_ptr caught(Make make)
{
    try {
        make();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

std::exception_ptr error(const char* message)
{
    return caught([message] { throw Error(QString::fromUtf8(message)); });
}

// An error that wraps another, as a command that adds context throws it.
std::exception_ptr wrapped(const char* outer, const char* inner)
{
    return caught([&] {
        try {
            throw Error(QString::fromUtf8(inner));
        } catch (...) {
            // std::throw_with_nested() nests the exception being handled at that moment, so it has
            // to be called inside this catch block.
            std::throw_with_nested(Error(QString::fromUtf8(outer)));
        }
    });
}

// How many descriptors of this process have path open.
int openCount(const QString& path)
{
    int count = 0;
    // Each entry in /proc/self/fd is a symbolic link to what the descriptor has open. The targets
    // are compared as text, so path itself must not lead through a symbolic link.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        count += fd.symLinkTarget() == QFileInfo(path).absoluteFilePath();
    return count;
}

// Records what the log file held, and whether it was open, while the box showed.
class WatchingDialogs : public ScriptedDialogs {
public:
    explicit WatchingDialogs(QString logPath) : logPath_(std::move(logPath)) {}
    void error(const QString& text) override
    {
        ScriptedDialogs::error(text);
        // Read while logException() is still inside the dialog call, which is the only moment that
        // shows whether the line was written before the box.
        logWhileShown = contents(logPath_);
        openWhileShown = openCount(logPath_);
    }
    QByteArray logWhileShown;
    int openWhileShown = 0;

private:
    QString logPath_;
};

const QDateTime moment(QDate(2024, 3, 5), QTime(13, 5, 9));

} // namespace

TEST(ExceptionLog, LineIsDateTimeColonMessage)
{
    EXPECT_EQ(logLine(moment, "Disk full"), displayDateTime(moment) + ":Disk full");
    // At exactly midnight the time is left out: the colon follows the date directly.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    EXPECT_EQ(logLine(midnight, "x"), QLocale::system().toString(midnight.date(), QLocale::ShortFormat) + ":x");
    EXPECT_TRUE(displayDateTime(moment).startsWith(QLocale::system().toString(moment.date(), QLocale::ShortFormat) + ' '));
}

TEST(ExceptionLog, FullStopRule)
{
    struct Case {
        const char* message;
        const char* shown;
    };
    // In these cases a full stop is added only after a final letter or digit: "3" becomes "3.",
    // while "50%", "x-" and a trailing blank stay as they are. An empty message stays empty.
    const Case cases[] = {
        {"File not found", "File not found."}, {"Done.", "Done."}, {"Oops!", "Oops!"},
        {"(see log)", "(see log)"},             {"ends with blank ", "ends with blank "},
        {"50%", "50%"},                         {"a, b,", "a, b,"},     {"x-", "x-"},
        {"a/b", "a/b."},                        {"3", "3."},            {"Größe", "Größe."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withFullStop(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

TEST(ExceptionLog, MessagesOfNestedAndForeignErrors)
{
    struct Case {
        const char* what;
        std::exception_ptr error;
        const char* message;
        const char* innermost;
    };
    // errorMessage() takes the outermost exception's text. innermostMessage() goes down the chain,
    // but falls back to the outer text when the nested one has an empty message or is not a
    // std::exception. A thrown value with no message of its own gives "Unknown exception" from
    // both.
    const Case cases[] = {
        {"plain", error("plain"), "plain", "plain"},
        {"standard", caught([] { throw std::runtime_error("standard"); }), "standard", "standard"},
        {"nested", wrapped("outer", "inner"), "outer", "inner"},
        {"three deep", caught([] {
             try {
                 // Rethrowing the wrapped pair and nesting it once more gives the chain top,
                 // middle, deepest, so a search that went down only one level would stop at
                 // "middle".
                 std::rethrow_exception(wrapped("middle", "deepest"));
             } catch (...) {
                 std::throw_with_nested(Error("top"));
             }
         }),
         "top", "deepest"},
        {"inner without message", wrapped("outer", ""), "outer", "outer"},
        {"inner not an exception", caught([] {
             try {
                 throw 7;
             } catch (...) {
                 std::throw_with_nested(Error("outer"));
             }
         }),
         "outer", "outer"},
        {"not an exception", caught([] { throw 42; }), "Unknown exception", "Unknown exception"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorMessage(c.error), QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(innermostMessage(c.error), QString::fromUtf8(c.innermost)) << c.what;
    }
}

TEST(ExceptionLog, AppendsOneLinePerErrorAndShowsTheBox)
{
    test::TempDir dir;
    const QString log = dir.path() + "fotarium.Log";
    WatchingDialogs dialogs(log);
    const QByteArray first = (logLine(moment, "Picture unreadable") + "\r\n").toUtf8();
    logException(log, error("Picture unreadable"), dialogs, moment);
    EXPECT_EQ(contents(log), first);
    EXPECT_EQ(dialogs.logWhileShown, first); // written before the box, and open while it shows
    EXPECT_EQ(dialogs.openWhileShown, 1);
    EXPECT_EQ(openCount(log), 0);

    // 61 seconds turn 13:05:09 into 13:06:10, so the two lines differ even where the time is shown
    // without seconds. The message already ends in a full stop, so box and log carry the same
    // text.
    const QDateTime later = moment.addSecs(61);
    logException(log, error("Größe unknown."), dialogs, later);
    EXPECT_EQ(contents(log), first + (logLine(later, "Größe unknown.") + "\r\n").toUtf8());
    EXPECT_EQ(dialogs.texts("error"), (QStringList{"Picture unreadable.", "Größe unknown."}));
}

TEST(ExceptionLog, NestedErrorLogsItsOwnMessageAndShowsTheInnermost)
{
    test::TempDir dir;
    const QString log = dir.path() + "fotarium.Log";
    ScriptedDialogs dialogs;
    logException(log, wrapped("Unable to show picture", "Not a JPEG file: starts with 0x89 0x50"), dialogs, moment);
    EXPECT_EQ(contents(log), (logLine(moment, "Unable to show picture") + "\r\n").toUtf8());
    EXPECT_EQ(dialogs.texts("error"), QStringList{"Not a JPEG file: starts with 0x89 0x50."});
}

TEST(ExceptionLog, UnwritableLogStillShowsTheBox)
{
    test::TempDir dir;
    const auto expectBoxFor = [](const QString& path) {
        ScriptedDialogs dialogs;
        logException(path, error("Disk gone"), dialogs, moment);
        EXPECT_EQ(dialogs.texts("error"), QStringList{"Disk gone."}) << path.toStdString();
    };
    // Writing a file below that name makes fotarium.Log a folder, which cannot be opened as a log.
    dir.write("fotarium.Log/stray", "x");
    expectBoxFor(dir.path() + "fotarium.Log"); // a folder where the log should be
    expectBoxFor(dir.path() + "missing/fotarium.Log");
    // A missing folder must not be created just to hold the log.
    EXPECT_FALSE(QDir(dir.path() + "missing").exists());

    const QString immutable = dir.write("ro/fotarium.Log", "old line\r\n");
    {
        // The immutable flag stops root as well, which plain permission bits would not.
        test::ImmutableFile guard(immutable);
        // GTEST_SKIP() returns from the test at once, so this case stands last, after those that
        // need no special file system.
        if (!guard.active())
            GTEST_SKIP() << "chattr +i is refused on this file system: the immutable log case was not run";
        expectBoxFor(immutable);
    }
    EXPECT_EQ(contents(immutable), "old line\r\n");
}
