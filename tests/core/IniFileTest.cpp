#include "core/Error.h"
#include "core/IniFile.h"
#include "support/ImmutableFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace fotarium;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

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
    ini.writeString(u"Detail", u"AutoSizeStr", QStringLiteral(" Yes ")); // replaced, value as held
    ini.writeString(u"Detail", u"ElapseStr", QStringLiteral("5"));       // added after the last key
    ini.writeString(u"Other", u"New", QStringLiteral("x"));
    ini.writeString(u"Fresh", u"Key", QStringLiteral("a=b;c"));          // a new section at the end
    ini.save();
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
    EXPECT_EQ(readIni(path).readString(u"fresh", u"KEY", {}), QStringLiteral("a=b;c"));
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnSave)
{
    test::TempDir dir;
    const QString path = dir.path() + "Fotarium.Ini";
    IniFile ini = readIni(path);
    EXPECT_EQ(ini.readString(u"Detail", u"Mask", QStringLiteral("0")), QStringLiteral("0"));
    ini.writeString(u"Detail", u"Mask", QStringLiteral("0"));
    ini.save();
    EXPECT_EQ(contents(path), QByteArray("[Detail]\r\nMask=0\r\n"));
}

TEST(IniFile, InvalidUtf8IsReadLenientlyAndWrittenBackUnchanged)
{
    test::TempDir dir;
    const QByteArray latin1Line = "FolderStr=/home/ren\xE9/Bilder\xFF";
    const QString path = dir.write("Fotarium.Ini", "[Detail]\n" + latin1Line + "\nMask=2\n\xC3\n");
    IniFile ini = readIni(path);
    EXPECT_EQ(ini.readString(u"Detail", u"Mask", {}), QStringLiteral("2"));
    EXPECT_TRUE(ini.readString(u"Detail", u"FolderStr", {}).startsWith(QStringLiteral("/home/ren")));
    ini.writeString(u"Detail", u"Mask", QStringLiteral("0"));
    ini.save();
    EXPECT_EQ(contents(path), "[Detail]\r\n" + latin1Line + "\r\nMask=0\r\n\xC3\r\n");
}

TEST(IniFile, HugeFileIsReadUpToTheLimitInWholeLines)
{
    test::TempDir dir;
    QByteArray bytes = "[Detail]\nMask=2\n";
    const QByteArray filler(100, 'x');
    while (bytes.size() < 3 * IniFile::readLimit)
        bytes += filler + '\n';
    bytes += "SameStr=beyond the limit\n";
    const QString path = dir.write("Fotarium.Ini", bytes);
    IniFile ini = readIni(path);
    EXPECT_TRUE(ini.truncated());
    EXPECT_EQ(ini.readString(u"Detail", u"Mask", {}), QStringLiteral("2"));
    EXPECT_EQ(ini.readString(u"Detail", u"SameStr", QStringLiteral("Yes")), QStringLiteral("Yes"));
    ini.save();
    const QByteArray saved = contents(path);
    EXPECT_LE(saved.size(), IniFile::readLimit + IniFile::readLimit / 100); // CR added per line
    EXPECT_TRUE(saved.endsWith(filler + "\r\n"));

    // A line cut by the limit is dropped, not read as a shorter value.
    const QString endless = dir.write("Endless.Ini", "[Detail]\nMask=" + QByteArray(2 * IniFile::readLimit, '1'));
    EXPECT_EQ(readIni(endless).readString(u"Detail", u"Mask", QStringLiteral("0")), QStringLiteral("0"));
}

TEST(IniFile, UnreadableOrUnwritablePathThrowsAndKeepsTheFile)
{
    test::TempDir dir;
    const QString folderPath = dir.path() + "Fotarium.Ini";
    dir.write("Fotarium.Ini/inside", "x");
    IniFile atFolder(folderPath);
    try {
        atFolder.read();
        ADD_FAILURE() << "reading a folder did not throw";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Unable to read " + folderPath);
    }
    atFolder.writeString(u"Detail", u"Mask", QStringLiteral("0"));
    try {
        atFolder.save();
        ADD_FAILURE() << "saving over a folder did not throw";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + folderPath);
    }
    EXPECT_EQ(contents(folderPath + "/inside"), "x");

    const QString missingFolder = dir.path() + "no such folder/Fotarium.Ini";
    IniFile nowhere(missingFolder);
    EXPECT_THROW(nowhere.save(), Error);
    EXPECT_FALSE(QDir(dir.path() + "no such folder").exists());
}

TEST(IniFile, FailedSaveOverAnImmutableFileLeavesItIntact)
{
    test::TempDir dir;
    const QString path = dir.write("Fotarium.Ini", "[Detail]\r\nMask=1\r\n");
    IniFile ini = readIni(path);
    test::ImmutableFile guard(path);
    if (!guard.active())
        GTEST_SKIP() << "chattr +i is refused on this file system";
    ini.writeString(u"Detail", u"Mask", QStringLiteral("2"));
    try {
        ini.save();
        ADD_FAILURE() << "saving over an immutable file did not throw";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + path);
    }
    EXPECT_EQ(contents(path), "[Detail]\r\nMask=1\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Fotarium.Ini"}); // no temporary left
}

TEST(IniFile, ValueWithALineBreakIsRefused)
{
    test::TempDir dir;
    IniFile ini(dir.path() + "Fotarium.Ini");
    for (const QString& value : {QStringLiteral("a\nMask=abc"), QStringLiteral("a\r[Other]")})
        EXPECT_THROW(ini.writeString(u"Detail", u"FolderStr", value), Error);
    EXPECT_EQ(ini.readString(u"Detail", u"FolderStr", QStringLiteral("none")), QStringLiteral("none"));
}
