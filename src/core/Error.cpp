/*
 * Builds nested errors, reads their text back and shortens long messages. throwWithReason nests
 * the plain message inside the one with the reason; errorMessage reads the outer text and
 * innermostMessage the deepest that is not empty. cutForBox keeps the first line and leaves the
 * rest to listedLines.
 */
#include "core/Error.h"

#include <QStringList>

namespace fotarium {

namespace {

QString unknownMessage() { return QStringLiteral("Unknown exception"); }

// The message of error, and of the innermost error nested in it that has one.
QString innermost(const std::exception& error)
{
    // Does nothing when error carries no nested exception, which ends the recursion; an inner
    // error with an empty text falls back to this one.
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        if (QString message = innermost(inner); !message.isEmpty())
            return message;
    } catch (...) {
        // An inner error without a message of its own: the outer one speaks for it.
    }
    return QString::fromUtf8(error.what());
}

} // namespace

void throwWithReason(const QString& message, const QString& reason)
{
    try {
        throw Error(message);
    } catch (const Error&) {
        // Must run inside the handler, since throw_with_nested captures the exception being
        // handled.
        std::throw_with_nested(Error(QStringLiteral("%1: %2").arg(message, reason)));
    }
}

QString errorMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return unknownMessage();
    }
}

QString innermostMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return innermost(caught);
    } catch (...) {
        return unknownMessage();
    }
}

QString listedLines(const QStringList& lines, qsizetype shown)
{
    QStringList listed = lines.mid(0, shown);
    if (lines.size() > shown)
        listed << QStringLiteral("... and %1 more.").arg(lines.size() - shown);
    return listed.join(QStringLiteral("\r\n"));
}

QString cutForBox(const QString& message, qsizetype lines)
{
    const QString lineEnd = QStringLiteral("\r\n");
    const qsizetype headEnd = message.indexOf(lineEnd);
    if (headEnd < 0)
        return message;
    // The first line is not counted: 25 lines after it, with lines at 20, give 20 and "... and 5
    // more.".
    const qsizetype restStart = headEnd + lineEnd.size();
    return message.left(restStart) + listedLines(message.mid(restStart).split(lineEnd), lines);
}

} // namespace fotarium
