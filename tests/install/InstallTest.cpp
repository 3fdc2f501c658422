// `cmake --install` into a temporary prefix: the files a Linux desktop expects,
// valid by the desktop's own checkers, and found by the program's lookups from
// an executable inside the prefix; and the Debian package, clean for lintian.
#include "core/DataPaths.h"
#include "support/ImmutableFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using namespace fotarium;

namespace {

struct Outcome {
    int exitCode = -1;
    QString output;
};

// Waits at most waitMs for the program to end.
Outcome run(const QString& program, const QStringList& arguments, int waitMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(waitMs))
        return {-1, process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString appId = QStringLiteral("com.example.Fotarium");

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<test::TempDir>();
        installed_ = run(QStringLiteral(FOTARIUM_CMAKE),
                         {QStringLiteral("--install"), QStringLiteral(FOTARIUM_BUILD_DIR), QStringLiteral("--prefix"),
                          prefix()});
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override { ASSERT_EQ(installed_.exitCode, 0) << installed_.output.toStdString(); }

    static QString prefix() { return dir_->path() + "usr"; }
    static QString at(const QString& relative) { return prefix() + "/" + relative; }

    // Runs a checker of the desktop's on an installed file, or skips when the
    // checker is not installed here.
    static void expectValid(const QString& checker, const QStringList& arguments)
    {
        const QString found = QStandardPaths::findExecutable(checker);
        if (found.isEmpty())
            GTEST_SKIP() << checker.toStdString() << " is not installed: its check was not run";
        const Outcome result = run(found, arguments);
        EXPECT_EQ(result.exitCode, 0) << checker.toStdString() << ":\n" << result.output.toStdString();
    }

    static inline std::unique_ptr<test::TempDir> dir_;
    static inline Outcome installed_;
};

} // namespace

// Exactly these files, so that a missing one and a stray one (a library, a
// test) both show.
TEST_F(Install, PutsTheProgramsDataAndDesktopFilesUnderThePrefix)
{
    QStringList files;
    QDirIterator it(prefix(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(prefix().size() + 1);
    files.sort();
    const QStringList expected{
        "bin/fotarium",
        "bin/fotarium-setup",
        "share/applications/" + appId + ".desktop",
        "share/doc/fotarium/changelog.gz",
        "share/doc/fotarium/copyright",
        "share/fotarium/Logo.Jpg",
        "share/fotarium/RptMsg.fr3",
        "share/fotarium/RptPix.fr3",
        "share/icons/hicolor/256x256/apps/" + appId + ".png",
        "share/icons/hicolor/scalable/apps/" + appId + ".svg",
        "share/man/man1/fotarium-setup.1.gz",
        "share/man/man1/fotarium.1.gz",
        "share/metainfo/" + appId + ".metainfo.xml",
    };
    EXPECT_EQ(files, expected);
    for (const char* program : {"bin/fotarium", "bin/fotarium-setup"})
        EXPECT_TRUE(QFileInfo(at(program)).isExecutable()) << program;
}

TEST_F(Install, DesktopEntryIsValidAndStartsTheInstalledPrograms)
{
    const QString entry = at("share/applications/" + appId + ".desktop");
    const QString text = readText(entry);
    // The icon is named by the theme name of the installed icon files.
    EXPECT_TRUE(text.contains(QRegularExpression("^Icon=" + QRegularExpression::escape(appId) + "$",
                                                 QRegularExpression::MultilineOption)));
    // The set-up runs first, and the program starts whatever it returned.
    const QRegularExpressionMatch exec =
        QRegularExpression("^Exec=(.*)$", QRegularExpression::MultilineOption).match(text);
    ASSERT_TRUE(exec.hasMatch());
    EXPECT_EQ(exec.captured(1), "sh -c \"fotarium-setup; exec fotarium\"");
    expectValid("desktop-file-validate", {entry});
}

TEST_F(Install, MetainfoIsValidAndNamesTheDesktopEntry)
{
    const QString metainfo = at("share/metainfo/" + appId + ".metainfo.xml");
    QXmlStreamReader xml(readText(metainfo));
    QString id, launchable;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("id"))
            id = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable"))
            launchable = xml.readElementText();
    }
    EXPECT_EQ(id, appId);
    EXPECT_EQ(launchable, appId + ".desktop");
    expectValid("appstreamcli", {"validate", "--no-net", metainfo});
}

TEST_F(Install, ProgramFindsItsLayoutsAndLogFromTheInstalledExecutable)
{
    const QString bin = at("bin/");
    EXPECT_EQ(resourceFolder(bin), at("share/fotarium/"));
    for (const char* name : {"RptPix.fr3", "RptMsg.fr3", "Logo.Jpg"})
        EXPECT_TRUE(QFileInfo::exists(resourceFolder(bin) + name)) << name;
    // In the build tree they lie beside the program.
    EXPECT_EQ(resourceFolder(FOTARIUM_BIN_DIR "/"), FOTARIUM_BIN_DIR "/");

    // An installed bin/ is not the user's to write (an immutable folder stands
    // for it, as root may write anywhere by the permission bits).
    test::ImmutableFile readOnly(bin);
    if (!readOnly.active())
        GTEST_SKIP() << "chattr +i is refused on this file system: the read-only bin/ was not tried";
    EXPECT_EQ(logFileName(bin), dir_->path() + "state/Fotarium/fotarium.Log");
}

// The package as `cpack` makes it: lintian finds no error and no warning, with
// every tag shown and no override shipped.
TEST_F(Install, DebianPackageIsCleanForLintian)
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        GTEST_SKIP() << "lintian is not installed: the package was not checked";
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        GTEST_SKIP() << "dpkg-shlibdeps is not installed: the package cannot be made";
    const QString out = dir_->path() + "package";
    const Outcome made = run(QStringLiteral(FOTARIUM_CPACK),
                             {"--config", FOTARIUM_BUILD_DIR "/CPackConfig.cmake", "-B", out}, 600000);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const QStringList packages = QDir(out).entryList({"*.deb"}, QDir::Files);
    ASSERT_EQ(packages.size(), 1) << packages.join(' ').toStdString();
    const QString package = out + "/" + packages.front();

    const Outcome contents = run(QStringLiteral("dpkg-deb"), {"--contents", package});
    ASSERT_EQ(contents.exitCode, 0) << contents.output.toStdString();
    EXPECT_FALSE(contents.output.contains("/usr/share/lintian/overrides")) << contents.output.toStdString();

    const Outcome lint = run(lintian, {"--fail-on", "error,warning", "--tag-display-limit", "0", package}, 240000);
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
    EXPECT_FALSE(lint.output.contains(QRegularExpression("^[EW]: ", QRegularExpression::MultilineOption)))
        << lint.output.toStdString();
}
