/*
 * Matches whole file names against a wildcard mask that is folded once, in the constructor, so
 * that a match has only the name left to fold. Byte names are compared directly when mask and name
 * are both ASCII; otherwise they are decoded and compared as code points, so that "?" takes one
 * code point even where that is several bytes. Both ways end in wildcardMatch, which relies on the
 * mask being folded already.
 */
#include "importing/FileMask.h"

#include <QFile>

#include <algorithm>

namespace fotarium {

namespace {

bool isAscii(const char* text, size_t length)
{
    // Where plain char is signed, bytes from 0x80 up are negative and would pass the test without
    // the cast.
    return std::all_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::u32string foldedCodePoints(const QString& text)
{
    std::u32string folded;
    folded.reserve(size_t(text.size()));
    for (char32_t c : text.toUcs4())
        folded.push_back(QChar::toCaseFolded(c));
    return folded;
}

// Wildcard matching that backtracks only to the last "*": linear for the
// usual masks, and never recursive, whatever the name.
template <typename Char, typename Fold>
bool wildcardMatch(const Char* mask, size_t maskLength, const Char* name, size_t nameLength, Fold fold)
{
    size_t m = 0, n = 0;
    size_t starMask = std::u32string::npos, starName = 0;
    while (n < nameLength) {
        if (m < maskLength && mask[m] == Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < maskLength && (mask[m] == Char('?') || mask[m] == fold(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::u32string::npos) {
            // After a mismatch the last "*" swallows one more character and the mask resumes
            // behind it: "*ab" on "aab" fails at the second "a", then restarts there and matches.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a"; any other remainder means the name was
    // too short.
    while (m < maskLength && mask[m] == Char('*'))
        ++m;
    return m == maskLength;
}

} // namespace

FileMask::FileMask(const QString& mask) : mask_(foldedCodePoints(mask))
{
    const QByteArray bytes = mask.toUtf8();
    asciiOnly_ = isAscii(bytes.constData(), size_t(bytes.size()));
    if (asciiOnly_) {
        asciiMask_.reserve(size_t(bytes.size()));
        for (char c : bytes)
            asciiMask_.push_back(foldAscii(c));
    }
}

bool FileMask::matches(const char* name, size_t length) const
{
    if (asciiOnly_ && isAscii(name, length))
        return wildcardMatch(asciiMask_.data(), asciiMask_.size(), name, length, foldAscii);
    return matches(QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length))));
}

bool FileMask::matches(const QString& name) const
{
    const std::u32string folded = foldedCodePoints(name);
    return wildcardMatch(mask_.data(), mask_.size(), folded.data(), folded.size(),
                         [](char32_t c) { return c; });
}

} // namespace fotarium
