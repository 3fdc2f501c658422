/*
 * Tests loading, saving and interpreting the settings file, on real files in temporary folders.
 * Most cases put bytes on disk, read them through loaded(), compare fields with expectSame(),
 * save, and then check the raw bytes or load again. ScriptedDialogs records what the user would
 * have been shown, so an empty call list means a silent load. Failure takes two forms: a load
 * shows an error, returns the reason and goes on with defaults, while a save throws Error, which
 * expectSaveFails() checks. A field added to Settings goes unchecked by the comparisons until
 * expectSame() lists it too.
 */
#include "app/SettingsFile.h"
#include "support/TempDir.h"
#include "core/Error.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace fotarium;

namespace {

QByteArray contents(const QString& path)
{
    // A file that cannot be opened gives a marker instead of empty bytes, so a failed comparison
    // shows the cause and an unreadable file never passes for an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every key with a value other than its default, in the file's order.
Settings changedSettings()
{
    // TrashStr and ThumbsStr stay at their defaults here, because they are written under a rule of
    // their own.
    Settings s;
    s.AutoSizeStr = "No";
    s.AutoCentreStr = "Yes";
    s.AutoFooterStr = "Yes";
    s.DateFormat = "mm/dd/yyyy";
    // The round trip test passes the same "7" to saveSettingsFile(), whose third argument replaces
    // ElapseStr. The two have to change together.
    s.ElapseStr = "7";
    s.FolderStr = "/home/ann/Bilder/Sommer 2019";
    s.Grad1Str = "clRed";
    s.Grad2Str = "$00102030";
    s.Grad3Str = "clWhite";
    s.Grad4Str = "$00ABCDEF";
    s.StartColStr = "clAqua";
    s.Mask = "-1";
    s.SameStr = "No";
    s.SrchF = "/media/ann/Fotos";
    return s;
}

// EXPECT rather than ASSERT, so one run reports each field that differs instead of stopping at the
// first.
void expectSame(const Settings& a, const Settings& b)
{
    EXPECT_EQ(a.AutoSizeStr, b.AutoSizeStr);
    EXPECT_EQ(a.AutoCentreStr, b.AutoCentreStr);
    EXPECT_EQ(a.AutoFooterStr, b.AutoFooterStr);
    EXPECT_EQ(a.DateFormat, b.DateFormat);
    EXPECT_EQ(a.ElapseStr, b.ElapseStr);
    EXPECT_EQ(a.FolderStr, b.FolderStr);
    EXPECT_EQ(a.Grad1Str, b.Grad1Str);
    EXPECT_EQ(a.Grad2Str, b.Grad2Str);
    EXPECT_EQ(a.Grad3Str, b.Grad3Str);
    EXPECT_EQ(a.Grad4Str, b.Grad4Str);
    EXPECT_EQ(a.StartColStr, b.StartColStr);
    EXPECT_EQ(a.Mask, b.Mask);
    EXPECT_EQ(a.SameStr, b.SameStr);
    EXPECT_EQ(a.SrchF, b.SrchF);
    EXPECT_EQ(a.TrashStr, b.TrashStr);
    EXPECT_EQ(a.ThumbsStr, b.ThumbsStr);
}

Settings loaded(const QString& path, ScriptedDialogs& dialogs, const QString& srchF = {}, QString* why = nullptr)
{
    Settings settings;
    // Has to be set before the load: without an SrchF key in the file, the value already held is
    // the one that stays.
    settings.SrchF = srchF;
    const QString reason = loadSettingsFile(path, settings, dialogs);
    if (why)
        *why = reason;
    return settings;
}

// The save gets the ElapseStr already held, so it brings in no new interval. Only the start of the
// message is compared; the cause after the path may differ from case to case. An exception of
// another type is not caught here and fails the test.
void expectSaveFails(const QString& path, Settings& settings)
{
    try {
        saveSettingsFile(path, settings, settings.ElapseStr);
        ADD_FAILURE() << "saving to " << path.toStdString() << " did not throw";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().startsWith("Unable to write to " + path)) << error.message().toStdString();
    }
}

} // namespace

TEST(SettingsFile, FirstStartTakesTheDefaultsAndCloseWritesAllFourteenKeys)
{
    test::TempDir dir;
    const QString path = dir.path() + "Fotarium.Ini";
    ScriptedDialogs dialogs;
    Settings settings = loaded(path, dialogs, "/kept/from/before");
    Settings expected;
    expected.SrchF = "/kept/from/before"; // SrchF's default is what it held
    expectSame(settings, expected);
    EXPECT_TRUE(dialogs.calls.empty());
    // The default Mask has to select the first entry even of a box with a single one.
    EXPECT_EQ(maskEntryIndex(settings.Mask, 1), 0);

    saveSettingsFile(path, settings, "2");
    // The whole file is compared, so the section header, key order, spelling and CRLF line ends
    // are all fixed by this text. The 2 comes from the save's argument. TrashStr and ThumbsStr are
    // absent because they are off and were in no file before.
    EXPECT_EQ(contents(path), QByteArray("[Detail]\r\n"
                                         "AutoSizeStr=Yes\r\n"
                                         "AutoCentreStr=No\r\n"
                                         "AutoFooterStr=No\r\n"
                                         "DateFormat=dd/mm/yyyy\r\n"
                                         "ElapseStr=2\r\n"
                                         "FolderStr=/\r\n"
                                         "Grad1Str=clBlue\r\n"
                                         "Grad2Str=clLime\r\n"
                                         "Grad3Str=$00BBFFFF\r\n"
                                         "Grad4Str=$00FFCACA\r\n"
                                         "StartColStr=clLime\r\n"
                                         "Mask=0\r\n"
                                         "SameStr=Yes\r\n"
                                         "SrchF=/kept/from/before\r\n"));
}

TEST(SettingsFile, RoundTripKeepsEveryValueAndEverythingElse)
{
    test::TempDir dir;
    // The input has LF line ends, a comment, a foreign section, an unknown key and its own letter
    // case in [DETAIL] and autosizestr. Section and key must be found regardless of case, and what
    // is not ours must survive with CRLF ends.
    const QString path = dir.write("Fotarium.Ini", "; my settings\n"
                                                   "[Window]\nLeft=10\n"
                                                   "[DETAIL]\nautosizestr=No\nMyOwnKey=42\n");
    ScriptedDialogs dialogs;
    Settings first = loaded(path, dialogs);
    EXPECT_EQ(first.AutoSizeStr, "No");

    Settings changed = changedSettings();
    saveSettingsFile(path, changed, "7");
    // Compared with a fresh changedSettings(), not with changed: the save may alter the object it
    // is given, as it does with ElapseStr and FolderStr, and such a change would then go
    // unnoticed.
    expectSame(loaded(path, dialogs), changedSettings());
    const QByteArray saved = contents(path);
    for (const char* kept : {"; my settings\r\n", "[Window]\r\nLeft=10\r\n", "[DETAIL]\r\n", "MyOwnKey=42\r\n"})
        EXPECT_TRUE(saved.contains(kept)) << kept;
    EXPECT_EQ(saved.count("AutoSizeStr"), 1); // replaced, not added twice
    EXPECT_TRUE(dialogs.calls.empty());
}

// TrashStr and ThumbsStr are read after SrchF, and written after it only when
// on or in the file already: a file that never had them keeps the fourteen keys.
TEST(SettingsFile, OurSwitchesAreWrittenWhenOnOrAlreadyThere)
{
    struct Case {
        const char* inFile; // nullptr: no such key
        const char* read;
        const char* setTo;  // nullptr: left as read
        const char* saved;  // the end of the saved file, after "SrchF=/s\r\n"
    };
    // The saved texts start at the equals sign because the key's name is put in front later. For
    // TrashStr the second case thus expects the file to end in "SrchF=/s", a line break, and
    // "TrashStr=Yes".
    const Case cases[] = {
        {nullptr, "No", nullptr, ""},
        {nullptr, "No", "Yes", "=Yes\r\n"},
        {"No", "No", nullptr, "=No\r\n"},
        {"Yes", "Yes", "No", "=No\r\n"},
        {"yes", "yes", nullptr, "=yes\r\n"}, // not on, and kept as it was
    };
    // Pointers to members let both switches run through the same cases. The other switch is never
    // set, so if it were written as well, the expected end of the file would not match.
    for (const auto& [key, field] : {std::pair{"TrashStr", &Settings::TrashStr}, std::pair{"ThumbsStr", &Settings::ThumbsStr}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + " " + (c.inFile ? c.inFile : "no key"));
            test::TempDir dir;
            const QString path = dir.path() + "Fotarium.Ini";
            Settings first;
            first.SrchF = "/s";
            saveSettingsFile(path, first, "2"); // as a first close leaves it
            // The first save leaves [Detail] as the only section, so a line added at the end of
            // the file belongs to it.
            if (c.inFile)
                dir.write("Fotarium.Ini", contents(path) + key + "=" + c.inFile + "\r\n");
            ScriptedDialogs dialogs;
            Settings settings = loaded(path, dialogs);
            EXPECT_EQ(settings.*field, c.read);
            if (c.setTo)
                settings.*field = c.setTo;
            saveSettingsFile(path, settings, "2");
            // With an empty saved text the file has to end right after SrchF, which shows that no
            // switch was written.
            const QByteArray end = QByteArray("SrchF=/s\r\n") + (*c.saved ? QByteArray(key) + c.saved : QByteArray());
            EXPECT_TRUE(contents(path).endsWith(end)) << contents(path).toStdString();
            EXPECT_EQ(loaded(path, dialogs).*field, settings.*field);
        }
    }
}

TEST(SettingsFile, ElapseStrIsSavedFromTheIntervalBoxAsTheUserLeftIt)
{
    test::TempDir dir;
    const QString path = dir.path() + "Fotarium.Ini";
    ScriptedDialogs dialogs;
    Settings settings;
    // The box's text goes in unchanged, trailing blank included: nothing is trimmed or checked as
    // a number. The save also stores it in settings, so memory and file agree.
    saveSettingsFile(path, settings, "12 ");
    EXPECT_EQ(settings.ElapseStr, "12 ");
    EXPECT_TRUE(contents(path).contains("\r\nElapseStr=12 \r\n"));
}

TEST(SettingsFile, TopOfTheTreeIsSavedAsTheRootFolder)
{
    struct Case {
        const char* held;
        const char* saved;
    };
    // Only the exact word "Computer" and an empty value become "/". Another letter case, or a real
    // folder that merely ends in that name, is kept.
    for (const Case& c : {Case{"Computer", "/"}, Case{"", "/"}, Case{"computer", "computer"},
                          Case{"/home/ann/Computer", "/home/ann/Computer"}}) {
        test::TempDir dir;
        const QString path = dir.path() + "Fotarium.Ini";
        Settings settings;
        settings.FolderStr = c.held;
        saveSettingsFile(path, settings, "2");
        // The replacement is made in the settings object as well as in the file.
        EXPECT_EQ(settings.FolderStr, c.saved);
        EXPECT_TRUE(contents(path).contains(QByteArray("\r\nFolderStr=") + c.saved + "\r\n")) << c.held;
    }
}

TEST(SettingsFile, MaskSelectsAnEntryOrThrows)
{
    struct Case {
        const char* inFile;
        const char* held; // after the load
        int entry;        // of a box with two entries
    };
    // Loading turns "*.JPG" and an empty value into "0" and keeps the other texts as they are. A
    // box with two entries has the indexes 0 and 1, so 2 and -1 are valid integers that select
    // nothing: they give -1 and no error.
    const Case cases[] = {
        {"*.JPG", "0", 0}, {"", "0", 0},   {"0", "0", 0},   {"1", "1", 1},
        {"2", "2", -1},    {"-1", "-1", -1}, {"$1", "$1", 1},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const QString path = dir.write("Fotarium.Ini", QByteArray("[Detail]\nMask=") + c.inFile + "\n");
        ScriptedDialogs dialogs;
        const Settings settings = loaded(path, dialogs);
        EXPECT_EQ(settings.Mask, c.held) << c.inFile;
        EXPECT_EQ(maskEntryIndex(settings.Mask, 2), c.entry) << c.inFile;
    }

    // Loading does not check the number: the bad text is held as it is, and the error comes only
    // when maskEntryIndex() interprets it. "*.jpg" fails although "*.JPG" is accepted, and
    // 99999999999 is all digits but beyond the 32-bit range.
    for (const char* bad : {"abc", "*.jpg", "1.5", "99999999999"}) {
        test::TempDir dir;
        const QString path = dir.write("Fotarium.Ini", QByteArray("[Detail]\nMask=") + bad + "\nSrchF=/x\n");
        ScriptedDialogs dialogs;
        const Settings settings = loaded(path, dialogs);
        EXPECT_EQ(settings.Mask, bad);
        EXPECT_EQ(settings.SrchF, "/x"); // the keys after Mask are read all the same
        try {
            maskEntryIndex(settings.Mask, 2);
            ADD_FAILURE() << "no error for Mask " << bad;
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(bad));
        }
    }

    // A huge value is quoted in part, in the box and in the log alike.
    try {
        // 100000 sevens and an x make it no number. The message keeps the first 200 characters and
        // puts "..." for the rest, so its length stays bounded whatever the file holds.
        maskEntryIndex(QString(100000, u'7') + u'x', 2);
        ADD_FAILURE() << "no error for a huge Mask";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "'" + QString(200, u'7') + "...' is not a valid integer value");
    }
}

TEST(SettingsFile, DateFormatNormalising)
{
    struct Case {
        const char* held;
        const char* after;
    };
    // Just two spellings are kept, compared with letter case. Whatever else is held, even the same
    // pattern in capitals or an empty text, becomes dd/mm/yyyy.
    for (const Case& c : {Case{"mm/dd/yyyy", "mm/dd/yyyy"}, Case{"dd/mm/yyyy", "dd/mm/yyyy"},
                          Case{"yyyy-mm-dd", "dd/mm/yyyy"}, Case{"MM/DD/YYYY", "dd/mm/yyyy"},
                          Case{"", "dd/mm/yyyy"}})
        EXPECT_EQ(normalisedDateFormat(c.held), c.after) << c.held;
}

TEST(SettingsFile, BrokenFilesStillGiveUsableValues)
{
    // About 8 MiB, well below the 64 MiB limit, so this file must be read and not refused. The one
    // real key stands before some 2100 lines of bytes that are not valid UTF-8.
    QByteArray huge = "[Detail]\r\nElapseStr=5\r\n";
    while (huge.size() < 8 * 1024 * 1024)
        huge += QByteArray(4000, '\xFF') + "\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // QByteArrayLiteral takes its length from the array, so the zero byte and the text after it
    // stay in the data. A plain conversion from const char* would stop at that byte.
    const Case cases[] = {
        {"garbage lines",
         QByteArrayLiteral("\x01\x02 ]]] [[[\n== =\n[Detail\n[Detail]\nnonsense\nElapseStr=5\n\x7F\x00junk")},
        {"invalid UTF-8", "[De\xFFtail]\nx=\xC3\x28\n[Detail]\n\xE2\x82=\xF0\x28\x8C\nElapseStr=5\n"},
        {"huge", huge},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const QString path = dir.write("Fotarium.Ini", c.bytes);
        ScriptedDialogs dialogs;
        Settings settings = loaded(path, dialogs);
        Settings expected;
        // ElapseStr=5 is the only usable key in each input, so the other fields must equal the
        // defaults.
        expected.ElapseStr = "5";
        expectSame(settings, expected);
        EXPECT_TRUE(dialogs.calls.empty()) << c.what;
        EXPECT_EQ(maskEntryIndex(settings.Mask, 1), 0);
        // Saving over the broken file has to work too, and the result must load to the same
        // values.
        saveSettingsFile(path, settings, settings.ElapseStr);
        expectSame(loaded(path, dialogs), settings);
    }
}

TEST(SettingsFile, UnreadableFileShowsTheLoadErrorGoesOnWithDefaultsAndIsLeftAlone)
{
    struct Case {
        const char* what;
        std::function<void(test::TempDir& dir, const QString& path)> make;
        const char* why;
    };
    // A folder, a fifo and an oversized file each stand where the settings file belongs. Opening a
    // fifo for reading normally waits for a writer, so a load that did this before checking the
    // file type would hang the test.
    const Case cases[] = {
        {"folder", [](test::TempDir& dir, const QString&) { dir.write("Fotarium.Ini/stray", "x"); },
         "it is a folder, not a file"},
        {"fifo", [](test::TempDir&, const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path), 0644), 0); },
         "it is a fifo, not a file"},
        {"too large",
         [](test::TempDir& dir, const QString& path) {
             // A valid key at the front shows that an oversized file is not read in part:
             // ElapseStr must stay at its default, not become 9.
             dir.write("Fotarium.Ini", "[Detail]\r\nElapseStr=9\r\n");
             // 65 << 20 is 65 * 1048576 = 68157440 bytes, the number in the expected message and 1
             // MiB over the limit.
             QFile(path).resize(65 << 20);
         },
         "at 68157440 bytes it is larger than the 64 MiB a settings file may have"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const QString path = dir.path() + "Fotarium.Ini";
        c.make(dir, path);
        const QFileInfo before(path);
        ScriptedDialogs dialogs;
        QString why;
        Settings settings = loaded(path, dialogs, {}, &why);
        expectSame(settings, Settings{});
        // The user sees a general text only. The path and the cause are in the returned reason.
        EXPECT_EQ(dialogs.texts("error"), QStringList{"Exception : Failed to load from IniFile."}) << c.what;
        EXPECT_EQ(why, "Unable to read " + path + ": " + c.why) << c.what;
        // After a failed load the settings hold defaults, and writing those over a file that could
        // not be read would lose what it contains. The save must therefore refuse the same path.
        expectSaveFails(path, settings);
        const QFileInfo after(path);
        EXPECT_EQ(after.isDir(), before.isDir()) << c.what;
        EXPECT_EQ(after.size(), before.size()) << c.what;
        EXPECT_EQ(after.lastModified(), before.lastModified()) << c.what;
    }
}

TEST(SettingsFile, SaveThatCannotWriteThrowsAndKeepsWhatIsThere)
{
    test::TempDir dir;
    Settings settings;

    const QString folderInTheWay = dir.path() + "Fotarium.Ini";
    dir.write("Fotarium.Ini/stray", "x");
    expectSaveFails(folderInTheWay, settings);
    EXPECT_EQ(contents(folderInTheWay + "/stray"), "x");

    // The parent folder does not exist, and the save must fail rather than create it.
    const QString noFolder = dir.path() + "Data/Fotarium.Ini";
    expectSaveFails(noFolder, settings);
    EXPECT_FALSE(QDir(dir.path() + "Data").exists()); // the folder is not made

    // A folder name with a line break would split the file's line.
    const QString path = dir.write("Good/Fotarium.Ini", "[Detail]\r\nMask=0\r\n");
    // Written as it is, this value would leave "FolderStr=/home/ann/odd" and a stray line "name",
    // and the next load would get another folder. The save must refuse it with the old bytes still
    // in place.
    settings.FolderStr = "/home/ann/odd\nname";
    expectSaveFails(path, settings);
    EXPECT_EQ(contents(path), "[Detail]\r\nMask=0\r\n");
}
