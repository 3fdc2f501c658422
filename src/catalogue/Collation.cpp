#include "catalogue/Collation.h"

#include "core/Error.h"

#include <QCollator>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace fotarium {

namespace {

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const int common = std::memcmp(a.data(), b.data(), std::size_t(std::min(a.size(), b.size())));
    if (common != 0)
        return sign(common);
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int result(UCollationResult order) { return order == UCOL_LESS ? -1 : (order == UCOL_GREATER ? 1 : 0); }

// The printable ASCII characters, which the table of plain weights covers.
constexpr int FirstPlain = 0x20;
constexpr int LastPlain = 0x7e;

bool isPlain(int c) { return c >= FirstPlain && c <= LastPlain; }

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using OwnedCollator = std::unique_ptr<UCollator, CollatorCloser>;

struct SetCloser {
    void operator()(USet* set) const { uset_close(set); }
};
using OwnedSet = std::unique_ptr<USet, SetCloser>;

// The locale's collation set as Qt sets its own ICU collator: normalisation
// on, tertiary strength unless case is ignored, numeric ordering and
// punctuation as the QCollator says; `strength` other than the default
// compares fewer levels.
OwnedCollator openCollator(const char* locale, const QCollator& collator, UColAttributeValue strength = UCOL_DEFAULT)
{
    UErrorCode status = U_ZERO_ERROR;
    OwnedCollator opened(ucol_open(locale, &status));
    if (U_FAILURE(status))
        throw Error(QStringLiteral("Cannot open the collation of the locale %1: %2")
                        .arg(QString::fromLatin1(locale), QString::fromLatin1(u_errorName(status))));
    const auto set = [&opened](UColAttribute attribute, UColAttributeValue value) {
        UErrorCode ignored = U_ZERO_ERROR;
        ucol_setAttribute(opened.get(), attribute, value, &ignored);
    };
    set(UCOL_NORMALIZATION_MODE, UCOL_ON);
    set(UCOL_STRENGTH, collator.caseSensitivity() == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY);
    set(UCOL_NUMERIC_COLLATION, collator.numericMode() ? UCOL_ON : UCOL_OFF);
    set(UCOL_ALTERNATE_HANDLING, collator.ignorePunctuation() ? UCOL_SHIFTED : UCOL_NON_IGNORABLE);
    if (strength != UCOL_DEFAULT)
        set(UCOL_STRENGTH, strength);
    return opened;
}

UCollationResult compareCharacters(UCollator* collator, int a, int b)
{
    const auto ua = UChar(a), ub = UChar(b);
    return ucol_strcoll(collator, &ua, 1, &ub, 1);
}

// Whether a set holds a string of printable characters alone.
bool hasPlainString(const USet* set)
{
    const int32_t items = uset_getItemCount(set);
    for (int32_t item = 0; item < items; ++item) {
        UChar32 start = 0, end = 0;
        std::array<UChar, 64> text{};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, item, &start, &end, text.data(), int32_t(text.size()), &status);
        if (U_FAILURE(status))
            return true; // too long to look at: taken as one
        if (length > 0 && std::all_of(text.begin(), text.begin() + length, [](UChar c) { return isPlain(c); }))
            return true;
    }
    return false;
}

// Whether each printable character is one collation element wherever it
// stands. The root collation has no expansion of a printable character and
// no contraction or context made of printable characters alone (the tests
// check it for the ICU at hand); a locale that tailors none keeps that.
// (Listing every contraction would tell for any locale, at the cost of a
// tenth of a second for each start.)
bool printableStandAlone(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const OwnedSet tailored(ucol_getTailoredSet(collator, &status));
    const OwnedSet printable(uset_open(FirstPlain, LastPlain));
    if (U_FAILURE(status) || uset_containsSome(tailored.get(), printable.get()))
        return false;
    return !hasPlainString(tailored.get());
}

} // namespace

Collation::Collation(const QCollator& collator)
{
    const QLocale locale = collator.locale();
    if (locale.language() == QLocale::C)
        return;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    collator_ = openCollator(name.constData(), collator).release();
    findPlainWeights(collator, name.constData());
}

Collation::~Collation() { ucol_close(collator_); }

// The plain settings only: case weighed after letters and accents, accents
// read forwards, digits as characters, punctuation weighed as letters are.
// Then, with every printable character one collation element, two names
// compare by their characters' primary weights, and where those are all
// equal (so the characters pair off by primary weight), by their
// secondary and then tertiary weights, one character after another. The
// weights are ranked here by the collator's own comparisons of single
// characters; names whose characters differ only in secondary weight
// would need a level of their own, so a collation with such characters
// does not use the table.
void Collation::findPlainWeights(const QCollator& collator, const char* locale)
{
    if (collator.numericMode() || collator.ignorePunctuation() || collator.caseSensitivity() != Qt::CaseSensitive)
        return;
    UErrorCode status = U_ZERO_ERROR;
    const bool plainSettings = ucol_getAttribute(collator_, UCOL_STRENGTH, &status) == UCOL_TERTIARY
                               && ucol_getAttribute(collator_, UCOL_FRENCH_COLLATION, &status) == UCOL_OFF
                               && ucol_getAttribute(collator_, UCOL_CASE_LEVEL, &status) == UCOL_OFF
                               && ucol_getAttribute(collator_, UCOL_CASE_FIRST, &status) == UCOL_OFF
                               && ucol_getAttribute(collator_, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE;
    if (U_FAILURE(status) || !plainSettings || !printableStandAlone(collator_))
        return;
    const OwnedCollator primary = openCollator(locale, collator, UCOL_PRIMARY);
    const OwnedCollator secondary = openCollator(locale, collator, UCOL_SECONDARY);

    std::vector<int> characters(LastPlain - FirstPlain + 1);
    std::iota(characters.begin(), characters.end(), FirstPlain);
    const UChar none = 0;
    for (const int c : characters) {
        const auto u = UChar(c);
        if (ucol_strcoll(primary.get(), &u, 1, &none, 0) != UCOL_GREATER)
            return; // ignorable at the first level
    }
    std::stable_sort(characters.begin(), characters.end(),
                     [&](int a, int b) { return compareCharacters(collator_, a, b) == UCOL_LESS; });
    PlainWeights weights;
    static_assert(LastPlain - FirstPlain + 2 < 128, "plain ranks fit in seven bits");
    quint8 primaryRank = 1;
    std::size_t groupStart = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const int c = characters[i];
        const bool samePrimary = i > 0 && compareCharacters(primary.get(), characters[i - 1], c) == UCOL_EQUAL;
        if (!samePrimary) {
            ++primaryRank;
            groupStart = i;
            weights.tertiary[std::size_t(c)] = 1;
        } else {
            if (compareCharacters(secondary.get(), characters[groupStart], c) != UCOL_EQUAL)
                return;
            const int previous = characters[i - 1];
            weights.tertiary[std::size_t(c)] = quint8(weights.tertiary[std::size_t(previous)]
                                                      + (compareCharacters(collator_, previous, c) == UCOL_EQUAL ? 0 : 1));
        }
        weights.primary[std::size_t(c)] = primaryRank;
    }
    // Characters of one primary weight lie together in the full order only
    // when the primary order agrees with it; check that it does.
    for (std::size_t i = 1; i < characters.size(); ++i) {
        if (compareCharacters(primary.get(), characters[i - 1], characters[i]) == UCOL_GREATER)
            return;
    }
    weights_ = weights;
    plain_ = true;
}

bool Collation::hasPlainKey(QByteArrayView utf8) const
{
    return plain_ && std::all_of(utf8.begin(), utf8.end(), [](char c) { return isPlain(quint8(c)); });
}

int Collation::comparePlain(QByteArrayView a, QByteArrayView b) const
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Names in one folder share long starts: equal bytes are passed
        // over eight at a time.
        for (quint64 wa = 0, wb = 0; i + 8 <= common; i += 8) {
            std::memcpy(&wa, a.data() + i, 8);
            std::memcpy(&wb, b.data() + i, 8);
            if (wa != wb)
                break;
        }
        if (i == common)
            break;
        if (a[i] == b[i])
            continue;
        const quint8 pa = weights_.primary[quint8(a[i])], pb = weights_.primary[quint8(b[i])];
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < common; ++i) {
        const quint8 ta = weights_.tertiary[quint8(a[i])], tb = weights_.tertiary[quint8(b[i])];
        if (ta != tb)
            return ta < tb ? -1 : 1;
    }
    return 0;
}

void Collation::appendKey(QStringView text, std::vector<quint8>& keys) const
{
    const std::size_t start = keys.size();
    if (!collator_) {
        const QByteArray utf8 = text.toUtf8();
        keys.insert(keys.end(), utf8.begin(), utf8.end());
        return;
    }
    const auto source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    // Most keys fit in what is left; the rest are asked for again at their length.
    keys.resize(start + 64);
    int32_t size = ucol_getSortKey(collator_, source, length, keys.data() + start, int32_t(keys.size() - start));
    if (std::size_t(size) > keys.size() - start) {
        keys.resize(start + std::size_t(size));
        size = ucol_getSortKey(collator_, source, length, keys.data() + start, size);
    }
    keys.resize(start + std::size_t(size));
}

int Collation::compare(QStringView a, QStringView b) const
{
    if (!collator_)
        return compareBytes(a.toUtf8(), b.toUtf8());
    return result(ucol_strcoll(collator_, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                               reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size())));
}

int Collation::compareUtf8(QByteArrayView a, QByteArrayView b) const
{
    if (!collator_)
        return compareBytes(a, b); // valid UTF-8 orders by code point as bytes
    if (hasPlainKey(a) && hasPlainKey(b))
        return comparePlain(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        ucol_strcollUTF8(collator_, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
    if (U_FAILURE(status))
        return compare(QString::fromUtf8(a), QString::fromUtf8(b));
    return result(order);
}

} // namespace fotarium
