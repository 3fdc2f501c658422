// The order of a QCollator, reached through ICU itself: sort keys written as
// bytes into the caller's buffer, and comparisons of UTF-8 texts as they lie,
// without a QString or a heap-allocated key for each text. Qt collates through
// ICU with these same settings, so both give the same order, byte for byte.
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <vector>

class QCollator;
struct UCollator;

namespace fotarium {

class Collation {
public:
    // The collator's locale, case sensitivity, numeric mode and punctuation
    // setting. In the C locale texts order by their code points, as QCollator
    // orders its sort keys there.
    explicit Collation(const QCollator& collator);
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    // Appends the text's sort key; keys compare as bytes (shorter first on a
    // common start) in the collator's order, and are equal for texts it
    // takes as equal.
    void appendKey(QStringView text, std::vector<quint8>& keys) const;

    // The collator's comparison of two texts, negative, zero or positive.
    // The UTF-8 form must be valid UTF-8.
    int compare(QStringView a, QStringView b) const;
    int compareUtf8(QByteArrayView a, QByteArrayView b) const;

    // Most file names are printable ASCII, and in most locales each of those
    // characters weighs the same wherever it stands: then a name's key and
    // comparison follow from a table of the characters' weights, worked out
    // once from the collator, at a fraction of the cost. Whether a text is
    // such a name for this collation:
    bool hasPlainKey(QByteArrayView utf8) const;
    // The collator's comparison of two such names, without a key.
    int comparePlain(QByteArrayView a, QByteArrayView b) const;

private:
    // The printable characters' weights: their rank by primary weight (from
    // 2; 0 for none, when the table is not used), and their rank by
    // tertiary weight among those of the same primary weight.
    struct PlainWeights {
        std::array<quint8, 128> primary{};
        std::array<quint8, 128> tertiary{};
    };
    void findPlainWeights(const QCollator& collator, const char* locale);

    UCollator* collator_ = nullptr; // none: code point order
    bool plain_ = false;            // the table below holds
    PlainWeights weights_;
};

} // namespace fotarium
