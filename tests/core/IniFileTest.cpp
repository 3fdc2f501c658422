/*
 * Checks how a settings file is read, changed and saved, on real files in temporary folders. An
 * IniFile is built with its path, read() loads the lines, readString and writeString work on what
 * is held, and save() writes it back. The rule behind the tests is that the user's file survives:
 * lines the program does not know keep their bytes apart from the line ends, a failed save leaves
 * the old file and no temporary beside it, and whatever is not a regular file is neither read nor
 * replaced.
 */
#include "core/Error.h"
#include "core/IniFile.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace fotarium;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker instead of empty bytes, so a lost file cannot
    // pass for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A save that fails: the box's words as designed, and the log's with the
// system's reason after them (any reason when none is given).
void expectUnableToWrite(const IniFile& ini, const QString& path, const QString& reason)
{
    try {
        ini.save();
        ADD_FAILURE() << "saving to " << path.toStdString() << " did not throw";
    } catch (const Error& error) {
        // std::current_exception is null outside a handler, so the short text has to be fetched in
        // here.
        EXPECT_EQ(innermostMessage(std::current_exception()).toStdString(), ("Unable to write to " + path).toStdString());
        if (reason.isEmpty()) // Qt's own words
            EXPECT_TRUE(error.message().startsWith("Unable to write to " + path + ": ")) << error.what();
        else
            EXPECT_EQ(error.message().toStdString(), ("Unable to write to " + path + ": " + reason).toStdString());
    }
}

// Loading is a step of its own after construction. Tests that expect read() to fail build the
// IniFile themselves and call read() inside a try.
IniFile readIni(const QString& path)
{
    IniFile ini(path);
    ini.read();
    return ini;
}

// A hand-edited file: byte-order mark, LF and CR LF line ends, comments,
// blanks, garbage, other sections and keys, names in other letter case.
const QByteArray handEdited = "\xEF\xBB\xBF"
                              "; written by hand\n"
                              "stray=before any section\r\n"
                              "[Other]\n"
                              "Key=other value\n"
                              "\n"
                              "[ detail ]  ; the program's own\r\n"
                              "  autosizestr =  No  \n"
                              "garbage line without equals\n"
                              "=no key\n"
                              "Unknown=kept\n"
                              "Mask=3\n"
                              "Mask=4\n"
                              "Quoted=\"as is\"\n"
                              "; comment inside\n"
                              "\n"
                              "[Detail]\n"
                              "SameStr=second section is never read\n";

} // namespace

TEST(IniFile, ReadsNamesWithoutRegardToCaseAndIgnoresGarbage)
{
    test::TempDir dir;
    const IniFile ini = readIni(dir.write("Fotarium.Ini", handEdited));
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char* expected;
    };
    // The word default is the fallback passed to readString, so in this table it means not found.
    // A line without an equals sign is no key, not even under its whole text.
    const Case cases[] = {
        {u"Detail", u"AutoSizeStr", "No"},              // blanks around name and value
        {u"DETAIL", u"unknown", "kept"},
        {u"Detail", u"Mask", "3"},                      // the first of repeated keys
        {u"Detail", u"Quoted", "\"as is\""},            // no unquoting
        {u"Detail", u"SameStr", "default"},             // only the first "Detail" counts
        {u"Detail", u"garbage line without equals", "default"},
        {u"Detail", u"Key", "default"},                 // belongs to another section
        {u"Other", u"key", "other value"},
        {u"Missing", u"Key", "default"},
        {u"", u"stray", "default"},                     // keys before any section belong to none
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("default")), QString::fromUtf8(c.expected))
            << QString::fromUtf16(c.section).toStdString() << "/" << QString::fromUtf16(c.key).toStdString();
}

TEST(IniFile, SavingKeepsEverythingElseAndWritesCrLf)
{
    test::TempDir dir;
    const QString path = dir.write("Fotarium.Ini", handEdited);
    IniFile ini = readIni(path);
    // The line is rebuilt from the name passed here: "  autosizestr =  No  " becomes "AutoSizeStr=
    // Yes ". The old blanks go, those of the new value stay.
    ini.writeString(u"Detail", u"AutoSizeStr", QStringLiteral(" Yes ")); // replaced, value as held
    // It lands right after Quoted, so the comment and the blank line that close the section stay
    // below it.
    ini.writeString(u"Detail", u"ElapseStr", QStringLiteral("5"));       // added after the last key
    ini.writeString(u"Other", u"New", QStringLiteral("x"));
    ini.writeString(u"Fresh", u"Key", QStringLiteral("a=b;c"));          // a new section at the end
    ini.save();
    // The byte-order mark is gone and each line ends in CR LF, the stray and garbage lines
    // included. The second Detail section is kept although lookups do not reach it.
    EXPECT_EQ(contents(path), QByteArray("; written by hand\r\n"
                                         "stray=before any section\r\n"
                                         "[Other]\r\n"
                                         "Key=other value\r\n"
                                         "New=x\r\n"
                                         "\r\n"
                                         "[ detail ]  ; the program's own\r\n"
                                         "AutoSizeStr= Yes \r\n"
                                         "garbage line without equals\r\n"
                                         "=no key\r\n"
                                         "Unknown=kept\r\n"
                                         "Mask=3\r\n"
                                         "Mask=4\r\n"
                                         "Quoted=\"as is\"\r\n"
                                         "ElapseStr=5\r\n"
                                         "; comment inside\r\n"
                                         "\r\n"
                                         "[Detail]\r\n"
                                         "SameStr=second section is never read\r\n"
                                         "[Fresh]\r\n"
                                         "Key=a=b;c\r\n"));
    // The name ends at the first equals sign, and a semicolon within a value starts no comment, so
    // the value comes back whole.
    EXPECT_EQ(readIni(path).readString(u"fresh", u"KEY", {}), QStringLiteral("a=b;c"));
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnSave)
{
    test::TempDir dir;
    const QString path = dir.path() + "Fotarium.Ini";
    IniFile ini = readIni(path);
    // A missing file is no error to read(); lookups simply give their fallback.
    EXPECT_EQ(ini.readString(u"Detail", u"Mask", QStringLiteral("0")), QStringLiteral("0"));
    // The value equals the fallback used above and must be written all the same.
    ini.writeString(u"Detail", u"Mask", QStringLiteral("0"));
    ini.save();
    EXPECT_EQ(contents(path), QByteArray("[Detail]\r\nMask=0\r\n"));
}

TEST(IniFile, InvalidUtf8IsReadLenientlyAndWrittenBackUnchanged)
{
    test::TempDir dir;
    // The bytes E9 and FF are not valid UTF-8 here. They decode to replacement characters, from
    // which the old bytes cannot be regained.
    const QByteArray latin1Line = "FolderStr=/home/ren\xE9/Bilder\xFF";
    const QString path = dir.write("Fotarium.Ini", "[Detail]\n" + latin1Line + "\nMask=2\n\xC3\n");
    IniFile ini = readIni(path);
    EXPECT_EQ(ini.readString(u"Detail", u"Mask", {}), QStringLiteral("2"));
    EXPECT_TRUE(ini.readString(u"Detail", u"FolderStr", {}).startsWith(QStringLiteral("/home/ren")));
    ini.writeString(u"Detail", u"Mask", QStringLiteral("0"));
    // Written back as read, as a save of every setting does.
    ini.writeString(u"Detail", u"FolderStr", ini.readString(u"Detail", u"FolderStr", {}));
    ini.save();
    // Only Mask has changed. FolderStr was written with the very text that was read, and that must
    // leave the line's bytes alone, since encoding the text anew would lose E9 and FF. The lone C3
    // line belongs to no key and passes through as well.
    EXPECT_EQ(contents(path), "[Detail]\r\n" + latin1Line + "\r\nMask=0\r\n\xC3\r\n");
}

TEST(IniFile, LargeFileIsReadWholeAndKeepsItsTail)
{
    test::TempDir dir;
    QByteArray bytes = "[Detail]\nMask=2\n[Other]\n";
    // Lines of 106 to 110 bytes fill the file past 3 MiB, so the Tail section lies far behind
    // anything a read in one bounded piece would reach.
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
        bytes += "Key" + QByteArray::number(i) + '=' + QByteArray(100, 'x') + '\n';
    bytes += "[Tail]\nLast=beyond the first MiB\n";
    const QString path = dir.write("Fotarium.Ini", bytes);
    IniFile ini = readIni(path);
    EXPECT_EQ(ini.readString(u"Tail", u"Last", {}), QStringLiteral("beyond the first MiB"));
    // A change near the start makes the save write the whole file again, tail included.
    ini.writeString(u"Detail", u"Mask", QStringLiteral("0"));
    ini.save();
    EXPECT_TRUE(contents(path).endsWith("[Tail]\r\nLast=beyond the first MiB\r\n"));
    EXPECT_EQ(readIni(path).readString(u"Detail", u"Mask", {}), QStringLiteral("0"));
}

TEST(IniFile, FileTooLargeToHoldIsRefusedAndLeftAlone)
{
    test::TempDir dir;
    const QString path = dir.write("Fotarium.Ini", "[Detail]\nMask=2\n");
    QFile file(path);
    ASSERT_TRUE(file.resize(IniFile::sizeLimit + 1)); // sparse: costs no disk
    IniFile ini(path);
    try {
        ini.read();
        ADD_FAILURE() << "a file over the size limit was read";
    } catch (const Error& error) {
        // One byte over: 64 * 1024 * 1024 is 67108864, and the message gives the file's real size.
        EXPECT_EQ(error.message(), "Unable to read " + path + ": at 67108865 bytes it is larger than the 64 MiB "
                                                              "a settings file may have");
    }
    // Mask=2 still stands at the start of the file, so the fallback shows that the refused read
    // kept nothing, not even the part before the limit.
    EXPECT_EQ(ini.readString(u"Detail", u"Mask", QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(QFileInfo(path).size(), IniFile::sizeLimit + 1);
}

TEST(IniFile, EveryLineEndAndUtf16AreRead)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const auto utf16 = [](QStringConverter::Encoding encoding) {
        // The byte-order mark is what tells the reader that this is UTF-16 and which byte comes
        // first.
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(QStringLiteral("[Detail]\r\nMask=2\r\nFolderStr=/home/zoë\r\n")));
    };
    // All six hold the same three lines. The CR LF case lacks the last line end, and the mixed one
    // ends each line differently.
    const Case cases[] = {
        {"LF", "[Detail]\nMask=2\nFolderStr=/home/zo\xC3\xAB\n"},
        {"CR LF", "[Detail]\r\nMask=2\r\nFolderStr=/home/zo\xC3\xAB"},
        {"lone CR", "[Detail]\rMask=2\rFolderStr=/home/zo\xC3\xAB\r"},
        {"mixed", "[Detail]\rMask=2\nFolderStr=/home/zo\xC3\xAB\r\n"},
        {"UTF-16 LE", utf16(QStringConverter::Utf16LE)},
        {"UTF-16 BE", utf16(QStringConverter::Utf16BE)},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const QString path = dir.write("Fotarium.Ini", c.bytes);
        IniFile ini = readIni(path);
        EXPECT_EQ(ini.readString(u"Detail", u"Mask", {}), QStringLiteral("2")) << c.what;
        EXPECT_EQ(ini.readString(u"Detail", u"FolderStr", {}), QStringLiteral("/home/zoë")) << c.what;
        // Saving without a change still brings the file to one form, UTF-8 without a mark and CR
        // LF after each line, so six different inputs end as the same bytes.
        ini.save();
        EXPECT_EQ(contents(path), "[Detail]\r\nMask=2\r\nFolderStr=/home/zo\xC3\xAB\r\n") << c.what;
    }
}

TEST(IniFile, WhatIsNoRegularFileIsNeitherOpenedNorReplaced)
{
    struct Case {
        const char* what;
        // The lambdas return void because a failing ASSERT returns without a value. It leaves only
        // the lambda, so the test itself would go on.
        std::function<void(const QString& path)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"folder", [](const QString& path) { QDir().mkpath(path); }, "it is a folder, not a file"},
        // A plain open of a fifo without a writer would wait for ever; the
        // test's time limit stops a regression.
        {"fifo", [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path), 0644), 0); },
         "it is a fifo, not a file"},
        {"socket",
         [](const QString& path) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The address starts zeroed and the copy stops one byte short of the array, so
             // sun_path stays null-terminated.
             std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             // Closing a bound socket leaves its file in place, and that file is what the case
             // needs.
             close(fd);
         },
         "it is a socket, not a file"},
        {"link to a device", [](const QString& path) { QFile::link(QStringLiteral("/dev/null"), path); },
         "it is a device, not a file"},
        {"link to a fifo",
         [](const QString& path) {
             // The fifo gets a name beside the link, so the reason has to come from what the link
             // leads to.
             ASSERT_EQ(mkfifo(QFile::encodeName(path + ".fifo"), 0644), 0);
             QFile::link(path + ".fifo", path);
         },
         "it is a fifo, not a file"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const QString path = dir.path() + "Fotarium.Ini";
        c.make(path);
        const QFileInfo before(path);
        const auto entries = [&dir] {
            // Without QDir::System the list would leave out fifos and sockets, and their loss
            // would go unseen.
            return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        };
        const QStringList entriesBefore = entries();
        IniFile ini(path);
        try {
            ini.read();
            ADD_FAILURE() << c.what << " was read";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), "Unable to read " + path + ": " + c.reason) << c.what;
        }
        // A failed read leaves the object usable. With a line to write, the save must still refuse
        // the path for the same reason.
        ini.writeString(u"Detail", u"Mask", QStringLiteral("0"));
        expectUnableToWrite(ini, path, QString::fromUtf8(c.reason));
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.what;
        EXPECT_EQ(after.isDir(), before.isDir()) << c.what;
        // isFile follows links, so a regular file put in place of the object, or of the link to
        // it, would show here.
        EXPECT_FALSE(after.isFile()) << c.what;
        EXPECT_EQ(entries(), entriesBefore) << c.what << ": a temporary file was left";
    }
}

TEST(IniFile, SymbolicLinkIsReadAndSavedThrough)
{
    test::TempDir dir;
    const QString target = dir.write("Elsewhere/Fotarium.Ini", "[Detail]\r\nMask=1\r\n");
    QDir().mkpath(dir.path() + "Data");
    const QString link = dir.path() + "Data/Fotarium.Ini";
    // A relative target counts from the link's own folder, Data, not from the working directory.
    ASSERT_TRUE(QFile::link("../Elsewhere/Fotarium.Ini", link));
    IniFile ini = readIni(link);
    EXPECT_EQ(ini.readString(u"Detail", u"Mask", {}), QStringLiteral("1"));
    ini.writeString(u"Detail", u"Mask", QStringLiteral("2"));
    ini.save();
    // Renaming a new file over the link would turn it into a plain file and leave the target old.
    // The save has to replace the target instead, and both folders are listed below because a
    // temporary could be left in either.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(contents(target), "[Detail]\r\nMask=2\r\n");
    EXPECT_EQ(QDir(dir.path() + "Data").entryList(QDir::Files | QDir::System), QStringList{"Fotarium.Ini"});
    EXPECT_EQ(QDir(dir.path() + "Elsewhere").entryList(QDir::Files), QStringList{"Fotarium.Ini"});
}

TEST(IniFile, FailedWriteLeavesTheOldFileByteForByte)
{
    test::TempDir dir;
    const QByteArray old = "; mine\n[Detail]\nMask=1\n";
    const QString path = dir.write("Fotarium.Ini", old);
    IniFile ini = readIni(path);
    // With 300 characters in one value the new text is far beyond the 64 bytes allowed below,
    // while the old file has only 23. The write therefore fails part of the way, with EFBIG as the
    // system's reason.
    ini.writeString(u"Detail", u"FolderStr", QString(300, u'x'));
    {
        const test::FileSizeLimit full(64); // as a full disk or a quota would
        expectUnableToWrite(ini, path, QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Fotarium.Ini"}); // no temporary left
}

TEST(IniFile, UnreadableOrUnwritablePathThrowsAndKeepsTheFile)
{
    test::TempDir dir;
    const QString folderPath = dir.path() + "Fotarium.Ini";
    // Writing a file below that name makes Fotarium.Ini itself a folder, and one that is not
    // empty.
    dir.write("Fotarium.Ini/inside", "x");
    IniFile atFolder(folderPath);
    try {
        atFolder.read();
        ADD_FAILURE() << "reading a folder did not throw";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Unable to read " + folderPath + ": it is a folder, not a file");
    }
    atFolder.writeString(u"Detail", u"Mask", QStringLiteral("0"));
    expectUnableToWrite(atFolder, folderPath, QStringLiteral("it is a folder, not a file"));
    EXPECT_EQ(contents(folderPath + "/inside"), "x");

    const QString missingFolder = dir.path() + "no such folder/Fotarium.Ini";
    IniFile nowhere(missingFolder);
    // save() makes no missing parent folder: it throws, and nothing appears on the disk.
    EXPECT_THROW(nowhere.save(), Error);
    EXPECT_FALSE(QDir(dir.path() + "no such folder").exists());
}

TEST(IniFile, FailedSaveOverAnImmutableFileLeavesItIntact)
{
    test::TempDir dir;
    const QString path = dir.write("Fotarium.Ini", "[Detail]\r\nMask=1\r\n");
    IniFile ini = readIni(path);
    // The file is read before the flag is set. On Linux the flag blocks writing into the file as
    // well as renaming another over it, so neither way of saving can get through.
    test::ImmutableFile guard(path);
    if (!guard.active())
        GTEST_SKIP() << "chattr +i is refused on this file system";
    ini.writeString(u"Detail", u"Mask", QStringLiteral("2"));
    // The empty reason asks only for the path and a colon in front of the system's words.
    expectUnableToWrite(ini, path, {});
    EXPECT_EQ(contents(path), "[Detail]\r\nMask=1\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Fotarium.Ini"}); // no temporary left
}

TEST(IniFile, ValueWithALineBreakIsRefused)
{
    test::TempDir dir;
    IniFile ini(dir.path() + "Fotarium.Ini");
    // In the file the rest of such a value would become a line of its own: the first would add
    // another Mask key, the second would open a section Other, since a lone CR ends a line too.
    for (const QString& value : {QStringLiteral("a\nMask=abc"), QStringLiteral("a\r[Other]")})
        EXPECT_THROW(ini.writeString(u"Detail", u"FolderStr", value), Error);
    // The refused value is not held in memory either, so a later save could not write it.
    EXPECT_EQ(ini.readString(u"Detail", u"FolderStr", QStringLiteral("none")), QStringLiteral("none"));
}
