/*
 * Fills a folder with files cut from one block of seeded random bytes and notes which of them are
 * copies of which. Unique files come first, then originals with their copies, then pairs that
 * agree only in length. One index, one running size and one generator carry on through all three
 * groups, so an extra or reordered draw changes the files after it. A failed write throws and
 * leaves the tree half made.
 */
#include "ContentTree.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <stdexcept>

namespace fotarium::bench {

void writeFile(const QString& name, const char* bytes, qint64 size)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes, size) != size)
        throw std::runtime_error("cannot write " + name.toStdString());
}

ContentTree makeContentTree(const QString& root, int count)
{
    QRandomGenerator random(42);
    std::vector<quint32> pool(16 << 20); // 64 MiB of noise to cut files from
    random.fillRange(pool.data(), qsizetype(pool.size()));
    const char* noise = reinterpret_cast<const char*>(pool.data());
    const qint64 poolBytes = qint64(pool.size()) * 4;

    ContentTree tree;
    int ref = 0;
    auto add = [&](const QString& file) {
        ++ref;
        tree.records.push_back({ref, file, QDateTime(QDate(2000 + ref % 20, 1 + ref % 12, 1 + ref % 28), QTime(ref % 24, 0)),
                                QFile::decodeName(QFile::encodeName(file).mid(root.size() + 1)), false});
    };
    auto fileName = [&](int index) { return QStringLiteral("%1/%2/IMG_%3.JPG").arg(root).arg(index % 100).arg(index); };
    for (int folder = 0; folder < 100; ++folder)
        QDir().mkpath(QStringLiteral("%1/%2").arg(root).arg(folder));

    // For 1,000 files: 100 copies of 50 originals, 50 twins and 800 unique files, so 200 share
    // their length with another.
    const int copies = count / 10;
    const int originals = copies / 2;             // two copies each
    const int twins = count / 5 - copies - originals; // same size, other bytes
    const int unique = count - copies - originals - twins;
    int index = 0;
    qint64 size = 2000;
    for (int i = 0; i < unique; ++i, ++index, ++size) {
        writeFile(fileName(index), noise + random.bounded(poolBytes - size), size);
        add(fileName(index));
    }
    // The size already stands past the last unique file and grows by 7 a group, so no two groups
    // share a length.
    for (int i = 0; i < originals; ++i, size += 7) {
        const qint64 offset = random.bounded(poolBytes - size);
        const QString original = fileName(index++);
        writeFile(original, noise + offset, size);
        add(original);
        tree.sharedSizeAndHead << original;
        for (int copy = 0; copy < 2; ++copy) {
            const QString name = fileName(index++);
            writeFile(name, noise + offset, size);
            add(name);
            tree.sharedSizeAndHead << name;
            tree.copyPairs << name << original;
        }
    }
    for (int i = 0; i < twins / 2; ++i, size += 7) {
        // Each twin draws its own offset, while the size moves on only after the pair.
        for (int twin = 0; twin < 2; ++twin) {
            writeFile(fileName(index), noise + random.bounded(poolBytes - size), size);
            add(fileName(index++));
        }
    }
    return tree;
}

} // namespace fotarium::bench
