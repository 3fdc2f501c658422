/*
 * Runs the two delete commands on real files and on a catalogue whose records name them, then
 * compares the returned report, the files left on disk and the records left in the database. A
 * record goes once its file is deleted, and stays when the file is refused. The commands differ
 * over a missing file: the run over tagged records keeps the record, the one for a single record
 * removes it.
 */
#include "CommandTesting.h"
#include "support/ImmutableFile.h"
#include "catalogue/DeleteCommands.h"
#include "catalogue/PictureFileDeleter.h"
#include "catalogue/SqliteError.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace fotarium {
namespace {

using test::CommandFixture;
using test::FixtureRow;
using test::row;
using test::tags;

// Takes the text from strerror at run time, so the expected words follow the system's locale and C
// library.
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TEST(DeleteTaggedFiles, DeletesTaggedFilesThenTheirRecords)
{
    test::TempDir pictures;
    const QString pics = pictures.path();
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "upper.jpg", "locked.jpg", "folder.jpg/inside.jpg"})
        pictures.write(QLatin1String(name));
    const QString y = QStringLiteral("y");
    // Record 6 names a file that was not written, 7 carries an upper-case Y, and 9 names a folder
    // that holds a file.
    CommandFixture f({row(1, "1.jpg", {}, {}, pics), row(2, "2.jpg", {}, y, pics), row(3, "3.jpg", {}, y, pics),
                      row(4, "4.jpg", {}, y, pics), row(5, "5.jpg", {}, {}, pics), row(6, "gone.jpg", {}, y, pics),
                      row(7, "upper.jpg", {}, "Y", pics), row(8, "locked.jpg", {}, y, pics),
                      row(9, "folder.jpg", {}, y, pics)});
    // The catalogue itself, named by a tagged record.
    const QFileInfo catalogue(f.catalogue.fileName());
    // The catalogue's name is known only once the fixture exists, so this record goes straight
    // into the file and the refresh below brings it into the open dataset.
    test::fillCatalogue(f.catalogue.fileName(), {row(10, catalogue.fileName(), {}, y, catalogue.path() + QLatin1Char('/'))});
    f.pix.Refresh();
    // Sorted by Tag, the records come in another order than by key: the untagged 1 and 5 stand
    // together.
    f.pix.SetIndexFieldNames(QStringLiteral("Tag"));

    // The immutable flag stops even root from deleting the file, which permission bits would not.
    test::ImmutableFile immutable(pics + QStringLiteral("locked.jpg"));
    if (!immutable.active())
        GTEST_SKIP() << "this file system refuses the immutable flag";
    const DeletionReport report = deleteTaggedFiles(f.pix, PictureFileDeleter::catalogueFiles(f.catalogue.fileName()));

    // Of ten records, 2, 3 and 4 lose both file and record. Record 6 has no file, so it counts
    // neither as deleted nor as undeleted and stays. An upper-case Y does not count as tagged, so
    // 7 is left alone.
    EXPECT_EQ(report.filesDeleted, 3);
    EXPECT_EQ(report.recordsRemoved, 3);
    for (const char* name : {"2.jpg", "3.jpg", "4.jpg"})
        EXPECT_FALSE(QFileInfo::exists(pics + QLatin1String(name))) << name;
    for (const char* name : {"1.jpg", "5.jpg", "upper.jpg", "locked.jpg", "folder.jpg/inside.jpg"})
        EXPECT_TRUE(QFileInfo::exists(pics + QLatin1String(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(f.catalogue.fileName()));
    EXPECT_EQ(tags(f), (QStringList{"1:-", "5:-", "6:y", "7:Y", "8:y", "9:y", "10:y"}));
    QStringList undeleted;
    for (const UndeletedFile& file : report.undeleted)
        undeleted << file.file + QStringLiteral(": ") + file.reason;
    QStringList expected{f.catalogue.fileName() + QStringLiteral(": Fotarium's own file, never deleted"),
                         pics + QStringLiteral("folder.jpg: ") + reason(EISDIR),
                         pics + QStringLiteral("locked.jpg: ") + reason(EPERM)};
    // Sorting both sides keeps the order of the report, and the place of the catalogue's path
    // among the pictures, out of the comparison.
    undeleted.sort();
    expected.sort();
    EXPECT_EQ(undeleted, expected);
    // The dataset must come back with its controls enabled although some files were refused.
    EXPECT_FALSE(f.pix.ControlsDisabled());

    const QString message = undeletedFilesMessage(report.undeleted);
    EXPECT_TRUE(message.contains(pics + QStringLiteral("locked.jpg (") + reason(EPERM) + QLatin1Char(')')))
        << message.toStdString();
    EXPECT_TRUE(undeletedFilesMessage({}).isEmpty());
}

TEST(DeleteRecordAndFile, DeletesTheFileNamedInTheQuestionThenItsRecord)
{
    test::TempDir pictures;
    const QString pics = pictures.path();
    for (const char* name : {"a.jpg", "b.jpg", "locked.jpg"})
        pictures.write(QLatin1String(name));
    CommandFixture f({row(1, "a.jpg", {}, {}, pics), row(2, "b.jpg", {}, {}, pics), row(3, "gone.jpg", {}, {}, pics),
                      row(4, "locked.jpg", {}, "y", pics)});
    test::ImmutableFile immutable(pics + QStringLiteral("locked.jpg"));
    if (!immutable.active())
        GTEST_SKIP() << "this file system refuses the immutable flag";

    struct Case {
        qint64 ref;
        const char* name;
        int filesDeleted;
        int recordsRemoved;
        QString reason;
    };
    // The cases share one dataset and run in order, each starting from what the last one left; at
    // the end records 1 and 4 remain.
    const Case cases[] = {
        {2, "b.jpg", 1, 1, {}},
        {3, "gone.jpg", 0, 1, {}},               // a missing file: the record goes silently
        {4, "locked.jpg", 0, 0, reason(EPERM)}, // kept, with its record and its tag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.pix.Locate(1); // a slideshow moved on while the question was open
        const DeletionReport report = deleteRecordAndFile(f.pix, c.ref, pics + QLatin1String(c.name), {});
        EXPECT_EQ(report.filesDeleted, c.filesDeleted);
        EXPECT_EQ(report.recordsRemoved, c.recordsRemoved);
        EXPECT_EQ(report.undeleted.empty() ? QString() : report.undeleted.front().reason, c.reason);
    }
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("a.jpg")));
    EXPECT_EQ(tags(f), (QStringList{"1:-", "4:y"}));
    // No record has the key 99. The command has to throw before it touches the file, although the
    // file named does exist.
    EXPECT_THROW(deleteRecordAndFile(f.pix, 99, pics + QStringLiteral("a.jpg"), {}), Error);
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("a.jpg")));
}

// The first file is deleted before the catalogue refuses to remove its
// record: the error names that file, and the command goes no further.
TEST(DeleteCommands, ACatalogueThatTurnsReadOnlyStopsWithTheFileItStillLists)
{
    test::TempDir pictures;
    const QString pics = pictures.path();
    for (const char* name : {"1.jpg", "2.jpg"})
        pictures.write(QLatin1String(name));
    CommandFixture f({row(1, "1.jpg", {}, "y", pics), row(2, "2.jpg", {}, "y", pics)});
    f.makeReadOnly();
    // The commands run one after the other on the same catalogue. The second meets a record whose
    // file the first has already deleted; it still tries to remove the record, fails, and names
    // the same file.
    for (const auto& command : std::vector<std::function<void()>>{
             [&] { deleteTaggedFiles(f.pix, {}); },
             [&] { deleteRecordAndFile(f.pix, 1, pics + QStringLiteral("1.jpg"), {}); }}) {
        try {
            command();
            ADD_FAILURE() << "no error";
        } catch (const SqliteError& error) {
            EXPECT_TRUE(error.message().contains(pics + QStringLiteral("1.jpg"))) << error.what();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(pics + QStringLiteral("1.jpg")));
    // This file is tagged too, so its survival shows that the first refusal ended the tagged run.
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("2.jpg")));
    EXPECT_EQ(tags(f), (QStringList{"1:y", "2:y"}));
    EXPECT_FALSE(f.pix.ControlsDisabled());
}

} // namespace
} // namespace fotarium
