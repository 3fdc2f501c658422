#include "catalogue/Collation.h"

#include "core/Error.h"

#include <QCollator>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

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

} // namespace

// Set as Qt sets its own ICU collator: the locale's collation with
// normalisation on, tertiary strength unless case is ignored, numeric
// ordering and punctuation as the QCollator says.
Collation::Collation(const QCollator& collator)
{
    const QLocale locale = collator.locale();
    if (locale.language() == QLocale::C)
        return;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        ucol_close(collator_);
        collator_ = nullptr;
        throw Error(QStringLiteral("Cannot open the collation of the locale %1: %2")
                        .arg(QString::fromLatin1(name), QString::fromLatin1(u_errorName(status))));
    }
    const auto set = [this](UColAttribute attribute, UColAttributeValue value) {
        UErrorCode ignored = U_ZERO_ERROR;
        ucol_setAttribute(collator_, attribute, value, &ignored);
    };
    set(UCOL_NORMALIZATION_MODE, UCOL_ON);
    set(UCOL_STRENGTH, collator.caseSensitivity() == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY);
    set(UCOL_NUMERIC_COLLATION, collator.numericMode() ? UCOL_ON : UCOL_OFF);
    set(UCOL_ALTERNATE_HANDLING, collator.ignorePunctuation() ? UCOL_SHIFTED : UCOL_NON_IGNORABLE);
}

Collation::~Collation() { ucol_close(collator_); }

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
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        ucol_strcollUTF8(collator_, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
    if (U_FAILURE(status))
        return compare(QString::fromUtf8(a), QString::fromUtf8(b));
    return result(order);
}

} // namespace fotarium
