// The order of a QCollator, reached through ICU itself: sort keys written as
// bytes into the caller's buffer, and comparisons of UTF-8 texts as they lie,
// without a QString or a heap-allocated key for each text. Qt collates through
// ICU with these same settings, so both give the same order, byte for byte.
#pragma once

#include <QByteArrayView>
#include <QStringView>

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

private:
    UCollator* collator_ = nullptr; // none: code point order
};

} // namespace fotarium
