// The texts of a list, each distinct text stored once under a number, with
// its place in the collation order worked out once and kept: a catalogue
// repeats its folders, its tags and many camera file names, so rows hold
// small numbers instead of strings, and sorting by a text sorts integers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

class QCollator;

namespace fotarium {

using TextId = quint32;

class TextPool {
public:
    // The number of that text, added if it is new. Texts are told apart by
    // their UTF-8 bytes, as SQLite gives them.
    TextId intern(QByteArrayView utf8);
    TextId intern(const QString& text);

    const QString& text(TextId id) const { return texts_[id]; }

    // The rank of each text in the collator's order, by number; texts that
    // collate equal share a rank. Worked out again only after new texts came.
    const std::vector<quint32>& ranks(const QCollator& collator) const;

private:
    struct Slot {
        std::size_t hash;
        TextId id;
    };
    void grow();
    QByteArrayView bytesOf(TextId id) const;

    std::vector<QString> texts_;
    QByteArray bytes_;                 // every text's UTF-8, one after another
    std::vector<qsizetype> starts_;    // where each one starts in bytes_
    std::vector<Slot> slots_;          // open addressing, at most half full; id ~0 is free
    mutable std::vector<quint32> ranks_;
};

} // namespace fotarium
