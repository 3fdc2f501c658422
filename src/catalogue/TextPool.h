// The texts of a list, each distinct text stored once under a number, with
// its place in the collation order worked out once and kept: a catalogue
// repeats its folders, its tags and many camera file names, so rows hold
// small numbers instead of strings, and sorting by a text sorts integers.
// A million texts cost their UTF-8 bytes and a few bytes each: they lie one
// after another in large blocks, and no text is an object of its own.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

class QCollator;

namespace fotarium {

using TextId = quint32;

class TextPool {
public:
    TextPool();
    ~TextPool();
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The number of that text, added if it is new. Texts are told apart by
    // their UTF-8 bytes, as SQLite gives them. Throws Error past 4 GiB of texts.
    TextId intern(QByteArrayView utf8);
    TextId intern(const QString& text);

    QString text(TextId id) const;       // bytes that are no valid UTF-8 read as QString::fromUtf8 reads them
    QByteArrayView utf8(TextId id) const; // the bytes as interned
    std::size_t size() const { return at_.size(); }

    // The rank of each text in the collator's order, by number; texts that
    // collate equal share a rank. Worked out again only after new texts
    // came, and then by placing the new ones among those already ranked.
    const std::vector<quint32>& ranks(const QCollator& collator) const;

    // The collator's comparison of two texts of the pool.
    int compare(TextId a, TextId b, const QCollator& collator) const;

    // Lets go of the table that finds a text's number, made again by the
    // next intern(): a list read whole needs it no more until a text comes.
    void releaseIndex();

private:
    struct Ranking;
    struct Text {
        const char* bytes;
        qsizetype size;
        bool valid; // valid UTF-8
    };
    Text at(TextId id) const;
    void prefetch(TextId id) const; // asks for the text's memory ahead of its use
    quint32 store(QByteArrayView utf8);
    void grow();
    void rebuildIndex();

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;           // in the last block
    std::size_t blockSize_ = 0;           // of the last block
    std::vector<quint32> at_;             // where each text lies: block and place, see store()
    std::vector<quint64> slots_;          // open addressing, at most 3/4 full: hash << 32 | id + 1; 0 is free
    mutable std::unique_ptr<Ranking> ranking_;
};

} // namespace fotarium
