/*
 * Makes up picture catalogues of a chosen kind and shape, as rows in memory, as a database file or
 * as a tree of real files. The rows come from a generator with a fixed seed, so runs with the same
 * arguments can be compared; the repeating kind instead takes the rows of the test support and
 * moves them under the wanted top folder. Database files are filled in batches under a temporary
 * name and reused once they exist. The file tree is built from the same rows and lives as long as
 * its object.
 */
#include "support/BenchCatalogues.h"

#include "catalogue/CatalogueSetup.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <array>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fotarium::bench {

namespace {

// These texts are what the command line accepts and also go into the file names of kept
// catalogues, so changing one means that its catalogue is made anew. A kind without an entry here
// has an empty name and cannot be chosen.
constexpr std::array<std::pair<CatalogueKind, const char*>, 5> KindNames{{
    {CatalogueKind::Phone, "phone"},
    {CatalogueKind::Camera, "camera"},
    {CatalogueKind::Mixed, "mix"},
    {CatalogueKind::Distinct, "distinct"},
    {CatalogueKind::Repeating, "repeating"},
}};

// startFolder() picks from these with between(0, 9), so the bounds there must change with the
// number of entries.
const char* const Events[] = {"Holiday", "Birthday", "Garden", "Wedding", "Trip", "Family", "Snow", "Beach", "Zoo", "Concert"};

// Makes the records one after the other, folder by folder as the imports
// found them: a folder is a day of a phone or an event of a camera.
class RowMaker {
public:
    RowMaker(const Collection& collection, int count) : collection_(collection), count_(count) {}

    // Returns false, with row untouched, once count records are made. Names and times are taken
    // from the current state first, and the clock is moved on for the next record last.
    bool next(test::FixtureRow& row)
    {
        if (made_ == count_)
            return false;
        while (leftInFolder_ == 0)
            startFolder();
        --leftInFolder_;
        ++made_;
        // The caller may pass the same row again, and without this the Tag of an earlier record
        // would stay in it.
        row = {};
        row.Ref = made_;
        // Records 1 to 5000 get ID 1, record 5001 gets ID 2.
        row.ID = 1 + (made_ - 1) / 5000;
        QString name = phoneFolder_ ? phoneName() : cameraName();
        if (collection_.kind == CatalogueKind::Distinct && between(0, 99) < 4 && !lastName_.isEmpty())
            name = lastName_; // a copy of a picture kept in another folder too
        // About one name in eight is remembered. It is not cleared when a folder starts, so it can
        // turn up again in a later one.
        if (between(0, 7) == 0)
            lastName_ = name;
        // Path and Name joined give the same file in both shapes; only the place of the
        // sub-folders differs. Code that needs the file can join the two without asking for the
        // shape.
        if (collection_.shape == CatalogueShape::FromTop) {
            row.Path = collection_.top;
            row.Name = folder_ + name;
        } else {
            row.Path = collection_.top + folder_;
            row.Name = name;
        }
        row.DateTime = QStringLiteral("%1 %2:%3:%4.%5")
                           .arg(day_.toString(Qt::ISODate))
                           .arg(seconds_ / 3600, 2, 10, QLatin1Char('0'))
                           .arg(seconds_ / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds_ % 60, 2, 10, QLatin1Char('0'))
                           .arg(millis_, 3, 10, QLatin1Char('0'));
        row.Size = between(1500, 8000);
        if (between(0, 19) == 0)
            row.Tag = QStringLiteral("y");
        // Moves on by at least a second and stops at 23:59:59. A phone folder never gets that far:
        // starting at 10:00 at the latest, its 246th record is at most at 36000 + 245 * 200 =
        // 85000 seconds. A camera folder of 300 can, but its names come from a counter, not from
        // the clock.
        seconds_ = std::min(seconds_ + between(1, 200), 86399);
        millis_ = between(0, 999);
        return true;
    }

private:
    // Both bounds are included. Each call moves the generator on, so adding, dropping or
    // reordering a draw changes the rows that follow.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void startFolder()
    {
        day_ = day_.addDays(between(1, 2));
        // The first picture of a folder is taken between 7:00 and 10:00.
        seconds_ = 7 * 3600 + between(0, 3 * 3600);
        phoneFolder_ = collection_.kind == CatalogueKind::Phone || collection_.kind == CatalogueKind::Distinct
                       || (collection_.kind == CatalogueKind::Mixed && between(0, 1) == 0);
        const QString year = QString::number(day_.year());
        if (collection_.kind == CatalogueKind::Distinct) {
            // Many small folders: about 11.5 records each.
            leftInFolder_ = between(1, 22);
            day_ = day_.addDays(-between(0, 1)); // several folders a day
            // The running number keeps two folders of the same day and event apart.
            folder_ = QStringLiteral("%1/%2 %3 %4/").arg(year, day_.toString(Qt::ISODate), QLatin1String(Events[between(0, 9)])).arg(++folders_);
        } else if (phoneFolder_) {
            leftInFolder_ = between(40, 246); // about 7,000 days per million
            // Drawn once a folder, so its names are all of one style. The distinct kind never
            // comes here and keeps the initial true.
            pixel_ = between(0, 1) == 0;
            folder_ = QStringLiteral("Camera/%1/%2/%3/").arg(year).arg(day_.month(), 2, 10, QLatin1Char('0')).arg(day_.day(), 2, 10, QLatin1Char('0'));
        } else {
            leftInFolder_ = between(50, 300);
            folder_ = QStringLiteral("%1/%2 %3/").arg(year, day_.toString(Qt::ISODate), QLatin1String(Events[between(0, 9)]));
        }
    }

    QString stamp() const
    {
        return day_.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_%1%2%3")
                                                               .arg(seconds_ / 3600, 2, 10, QLatin1Char('0'))
                                                               .arg(seconds_ / 60 % 60, 2, 10, QLatin1Char('0'))
                                                               .arg(seconds_ % 60, 2, 10, QLatin1Char('0'));
    }

    // Distinct as long as the clock moves on between two photos, which it does.
    QString phoneName() const
    {
        if (pixel_)
            return QStringLiteral("PXL_%1%2.jpg").arg(stamp()).arg(millis_, 3, 10, QLatin1Char('0'));
        return stamp() + QStringLiteral(".jpg");
    }

    QString cameraName()
    {
        // Runs from 1 to 9999 and then starts at 1 again, across folders. A folder has at most 300
        // records, so no number comes twice within one.
        counter_ = counter_ % 9999 + 1;
        return QStringLiteral("IMG_%1.JPG").arg(counter_, 4, 10, QLatin1Char('0'));
    }

    Collection collection_;
    int count_;
    int made_ = 0;
    std::mt19937 random_{20240817};
    QDate day_{2005, 1, 1};
    int seconds_ = 0;
    int millis_ = 0;
    int leftInFolder_ = 0;
    int folders_ = 0;
    int counter_ = 0;
    bool phoneFolder_ = true;
    bool pixel_ = true;
    QString folder_;
    QString lastName_;
};

} // namespace

// For example "phone", or "phone-top" when the sub-folders are in the Name.
QString Collection::name() const
{
    for (const auto& [k, text] : KindNames) {
        if (k == kind)
            return QLatin1String(text) + (shape == CatalogueShape::FromTop ? QStringLiteral("-top") : QString());
    }
    return {};
}

// Compares with the name() of each combination, so it accepts exactly what catalogueNames() lists.
// The result has the default top; a caller that wants another sets it afterwards.
std::optional<Collection> collectionNamed(const QString& name)
{
    for (const auto& [kind, text] : KindNames) {
        for (const CatalogueShape shape : {CatalogueShape::ByFolder, CatalogueShape::FromTop}) {
            const Collection collection{kind, shape};
            if (collection.name() == name)
                return collection;
        }
    }
    return std::nullopt;
}

QStringList catalogueNames()
{
    QStringList names;
    for (const auto& [kind, text] : KindNames) {
        for (const CatalogueShape shape : {CatalogueShape::ByFolder, CatalogueShape::FromTop})
            names << Collection{kind, shape}.name();
    }
    return names;
}

Collection defaultCollection() { return {}; }

std::vector<test::FixtureRow> collectionRows(const Collection& collection, int count)
{
    if (collection.kind == CatalogueKind::Repeating) {
        std::vector<test::FixtureRow> rows = test::realisticRows(count);
        // Has to be the top folder that realisticRows() uses, since it is cut off by its length
        // alone.
        const QString theirTop = QStringLiteral("/home/user/Pictures/");
        for (test::FixtureRow& row : rows) {
            if (collection.shape == CatalogueShape::FromTop) {
                // The Name has to be put together before the next line overwrites the Path it is
                // taken from.
                row.Name = row.Path.mid(theirTop.size()) + row.Name;
                row.Path = collection.top;
            } else {
                row.Path = collection.top + row.Path.mid(theirTop.size());
            }
        }
        return rows;
    }
    std::vector<test::FixtureRow> rows(static_cast<std::size_t>(count));
    RowMaker maker(collection, count);
    for (test::FixtureRow& row : rows)
        maker.next(row);
    return rows;
}

void makeCatalogue(const QString& fileName, const Collection& collection, int count)
{
    // An existing file is taken as it is, without a look at its records.
    if (QFile::exists(fileName))
        return;
    const QString part = fileName + QStringLiteral(".making");
    QFile::remove(part);
    createEmptyCatalogue(part);
    if (collection.kind == CatalogueKind::Repeating) {
        test::fillCatalogue(part, collectionRows(collection, count));
    } else {
        RowMaker maker(collection, count);
        std::vector<test::FixtureRow> batch;
        test::FixtureRow row;
        bool more = true;
        while (more) {
            batch.clear();
            // The size is tested first, since a row drawn for a full batch would be lost. 120,000
            // records go in as 50,000, 50,000 and 20,000, so that a large catalogue is never in
            // memory as a whole.
            while (batch.size() < 50'000 && (more = maker.next(row)))
                batch.push_back(row);
            test::fillCatalogue(part, batch);
        }
    }
    // Whole or not at all: a run stopped half way leaves no half catalogue for the next.
    QFile::rename(part, fileName);
}

QString keptCatalogue(const Collection& collection, int count)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/fotarium-bench-catalogues");
    QDir().mkpath(folder);
    // Kind, shape and count are in the name, as in "phone-100000.db", so that each combination has
    // its own file. After a change to how rows are made, the kept files must be deleted to see it.
    const QString fileName = QStringLiteral("%1/%2-%3.db").arg(folder, collection.name()).arg(count);
    makeCatalogue(fileName, collection, count);
    return fileName;
}

CollectionTree::CollectionTree(Collection collection, int count)
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/fotarium-bench-XXXXXX"));
    // mkdtemp() replaces the X's in the buffer itself, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder under /tmp");
    base_ = QFile::decodeName(pattern);
    root_ = base_ + QStringLiteral("/Pictures");
    collection.top = root_ + QLatin1Char('/');
    QString madeFolder;
    for (const test::FixtureRow& row : collectionRows(collection, count)) {
        const QString file = row.Path + row.Name;
        const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')));
        // Rows come folder by folder, so comparing with the last folder saves a mkpath() for
        // nearly every file.
        if (folder != madeFolder && !QDir().mkpath(folder))
            throw std::runtime_error("cannot make " + folder.toStdString());
        madeFolder = folder;
        const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        // Size counts kilobytes of 1000 bytes here: 1500 becomes a length of 1,500,000. Only the
        // length is set and no data written, so the tree needs little disk space for its apparent
        // size.
        if (fd < 0 || ::ftruncate(fd, off_t(row.Size.value_or(1) * 1000)) != 0)
            throw std::runtime_error("cannot make " + file.toStdString());
        ::close(fd);
    }
}

CollectionTree::~CollectionTree() { QDir(base_).removeRecursively(); }

} // namespace fotarium::bench
