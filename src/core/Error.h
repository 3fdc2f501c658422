// The exception that commands throw: its text is what the user reads.
#pragma once

#include <QString>
#include <QStringList>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace fotarium {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The error's own message, and the message of the innermost nested error
// (std::throw_with_nested) that has one. An error that is no std::exception
// reads as "Unknown exception".
QString errorMessage(const std::exception_ptr& error);
QString innermostMessage(const std::exception_ptr& error);

// Throws Error(message) nested in Error("<message>: <reason>"): the error box
// shows the innermost message as designed, and the log line the reason too.
[[noreturn]] void throwWithReason(const QString& message, const QString& reason);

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

// A message as a box shows it: its first line and at most `lines` lines after
// it, then how many more there are ("... and N more."). A box taller than the
// screen helps no one: the first lines name the trouble, the log keeps all.
QString cutForBox(const QString& message, qsizetype lines = 20);

// Lines of a message naming files: at most `shown` of them, then "... and N more.".
QString listedLines(const QStringList& lines, qsizetype shown = 20);

// The system's wording of an errno value, for the messages above.
inline QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace fotarium
