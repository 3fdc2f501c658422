/*
 * Parses a whole text as a 32-bit integer: the sign first, then the base prefix, then the digits,
 * with no blanks skipped. Every failure throws the same Error with the text quoted.
 */
#include "core/IntegerText.h"

#include "core/Error.h"

namespace fotarium {

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // The base decides here: "a" is 10, which is refused in decimal and taken in hexadecimal.
    return value < base ? value : -1;
}

} // namespace

qint32 integerFromText(const QString& text)
{
    const auto fail = [&text]() -> qint32 {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(quoted(text)));
    };
    QStringView digits(text);
    bool negative = false;
    if (!digits.isEmpty() && (digits[0] == u'+' || digits[0] == u'-')) {
        negative = digits[0] == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return fail();

    // Hexadecimal may use all 32 bits; decimal must fit a signed 32-bit number.
    const quint64 limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    quint64 magnitude = 0;
    for (const QChar c : digits) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return fail();
        // The limit is checked after each digit, so the 64-bit product cannot overflow however
        // long the text is.
        magnitude = magnitude * base + quint64(digit);
        if (magnitude > limit)
            return fail();
    }
    const quint32 bits = quint32(magnitude);
    // Negating unsigned lets "-2147483648" through without signed overflow; "-$1" gives -1.
    return qint32(negative ? 0u - bits : bits);
}

} // namespace fotarium
