// Catalogues that look like real collections, for the benchmarks that start
// the program, import into it or tag in it. Phones name photos by their time,
// so almost every name is distinct; cameras count to 9999 and start again.
// Each kind comes in the two shapes an import gives: folder by folder (the
// folder in Path, the bare file name in Name), or once from the top with
// sub-folders included (one Path, the sub-folders at the start of every Name).
#pragma once

#include "support/TempCatalogue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fotarium::bench {

enum class CatalogueKind {
    Phone,     // PXL_20240817_101500123.jpg and 20240817_101500.jpg, one folder per day (about 7,000 per million)
    Camera,    // IMG_0001.JPG to IMG_9999.JPG over and over, one folder per event
    Mixed,     // phone days and camera events, one after the other
    Distinct,  // 96 % of names distinct, 8.7 % as many folders as records (960,000 and 87,000 per million)
    Repeating, // the first benchmarks' catalogue: IMG_nnnn.JPG and DSCnnnnn.jpg, 400 folders
};

enum class CatalogueShape { ByFolder, FromTop };

struct Collection {
    CatalogueKind kind = CatalogueKind::Phone;
    CatalogueShape shape = CatalogueShape::ByFolder;
    QString top = QStringLiteral("/home/user/Pictures/"); // where the imports began, with a trailing "/"
    QString name() const; // "phone", "phone-top", "camera", ...
};

// "phone", "camera", "mix", "distinct" or "repeating", each also with "-top"
// ("phone-top"); nothing for another text.
std::optional<Collection> collectionNamed(const QString& name);
QStringList catalogueNames();          // every name collectionNamed takes
Collection defaultCollection(); // phone, folder by folder

// `count` records of that kind, the same for the same count, with Refs
// 1..count in the order of the imports that made them, a run number per few
// thousand records, times of the photos, sizes in kB, one in twenty tagged "y".
std::vector<test::FixtureRow> collectionRows(const Collection& collection, int count);

// Makes the catalogue file (the set-up step's empty table, then the rows, in
// batches so that a million records need little memory) unless it exists.
void makeCatalogue(const QString& fileName, const Collection& collection, int count);

// A catalogue of that kind and size kept under /tmp for later runs (made
// the first time): a million records take a minute or two to make.
QString keptCatalogue(const Collection& collection, int count);

// The files of `count` records of a kind, made (empty, of their sizes) in a
// folder under /tmp, which goes when the object goes: the pictures an import
// finds. root() is the folder the records' Path begins with, without its "/".
class CollectionTree {
public:
    CollectionTree(Collection collection, int count);
    ~CollectionTree();
    CollectionTree(const CollectionTree&) = delete;
    CollectionTree& operator=(const CollectionTree&) = delete;
    QString root() const { return root_; }

private:
    QString base_;
    QString root_;
};

} // namespace fotarium::bench
