// The exception that commands throw: its text is what the user reads.
#pragma once

#include <QString>
#include <stdexcept>

namespace fotarium {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A value as an error text quotes it: at most quoteLimit characters of it and
// "..." after a longer one, so that a huge settings value or field cannot
// flood the error box and the log.
constexpr qsizetype quoteLimit = 200;
inline QString quoted(const QString& value)
{
    if (value.size() <= quoteLimit)
        return value;
    // Never half of a character that takes two UTF-16 units.
    const qsizetype cut = value.at(quoteLimit - 1).isHighSurrogate() ? quoteLimit - 1 : quoteLimit;
    return value.left(cut) + QStringLiteral("...");
}

} // namespace fotarium
