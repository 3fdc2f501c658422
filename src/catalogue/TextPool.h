// The texts of a list, each distinct text stored once under a number, with
// its place in the collation order worked out once and kept: a catalogue
// repeats its folders, its tags and many camera file names, so rows hold
// small numbers instead of strings, and sorting by a text sorts integers.
// A million texts cost their UTF-8 bytes and a few bytes each: they lie one
// after another in large blocks, and no text is an object of its own. A text
// that starts with the folders of the text stored before it ("2024/08/17/"
// in "2024/08/17/PXL_20240817_101500123.jpg", as a list of a top folder's
// pictures names them) keeps only the rest and where that start lies.
#pragma once

#include "catalogue/LargeArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QCollator;

namespace fotarium {

using TextId = quint32;

// A text's UTF-8 bytes, which the pool may keep in two pieces: a start it
// shares with an earlier text, and the rest. Both pieces stay valid while
// the pool lives; view() joins them, in a copy held here when they are two.
class TextBytes {
public:
    TextBytes(QByteArrayView head, QByteArrayView tail);
    TextBytes(const TextBytes& other) : TextBytes(other.head_, other.tail_) {}
    TextBytes& operator=(const TextBytes&) = delete;

    QByteArrayView head() const { return head_; }
    QByteArrayView tail() const { return tail_; } // empty when the text is in one piece
    QByteArrayView view() const { return joined_; }
    operator QByteArrayView() const { return joined_; } // NOLINT: reads as the bytes it holds
    qsizetype size() const { return joined_.size(); }

private:
    QByteArrayView head_;
    QByteArrayView tail_;
    QByteArrayView joined_;
    std::array<char, 128> local_; // a file name's length; longer texts are joined on the heap
    QByteArray heap_;
};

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
    TextBytes utf8(TextId id) const;      // the bytes as interned
    std::size_t size() const { return at_.size(); }

    // The rank of each text in the collator's order, by number; texts that
    // collate equal share a rank. Worked out again only after new texts
    // came, and then by placing the new ones among those already ranked.
    const LargeVector<quint32>& ranks(const QCollator& collator) const;

    // The collator's comparison of two texts of the pool.
    int compare(TextId a, TextId b, const QCollator& collator) const;

    // Lets go of the table that finds a text's number, made again by the
    // next intern(): a list read whole needs it no more until a text comes.
    void releaseIndex();

private:
    struct Ranking;
    struct Text {
        QByteArrayView head; // the whole text, or the start it shares
        QByteArrayView tail; // the rest of a text stored in two pieces
        bool valid;          // valid UTF-8
    };
    // The start, up to its last '/', that a text may share with the one
    // stored before it: where those bytes lie in a block, and how many.
    struct SharedStart {
        quint32 place = 0;
        quint32 size = 0;
    };
    Text at(TextId id) const;
    quint32 store(QByteArrayView utf8);
    const char* bytesAt(quint32 place) const;
    void grow();
    void rebuildIndex();

    struct Unmap {
        std::size_t bytes;
        void operator()(char* block) const { unmapLarge(block, bytes); }
    };
    std::vector<std::unique_ptr<char[], Unmap>> blocks_;
    std::size_t blockUsed_ = 0;           // in the last block
    std::size_t blockSize_ = 0;           // of the last block
    LargeVector<quint32> at_;             // where each text lies: block and place, see store()
    SharedStart lastStart_;               // of the last text stored whole
    LargeVector<quint64> slots_;          // open addressing, at most 3/4 full: hash << 32 | id + 1; 0 is free
    mutable std::unique_ptr<Ranking> ranking_;
};

} // namespace fotarium
