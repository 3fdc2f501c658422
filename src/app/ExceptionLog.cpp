#include "app/ExceptionLog.h"

#include "core/DateTimeText.h"
#include "toolkit/Dialogs.h"

#include <QFile>

#include <cstdio>

namespace fotarium {

namespace {

QString unknownMessage() { return QStringLiteral("Unknown exception"); }

// The message of error, and of the innermost error nested in it that has one.
QString innermost(const std::exception& error)
{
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

QString logLine(const QDateTime& moment, const QString& message)
{
    return displayDateTime(moment) + QLatin1Char(':') + message;
}

QString withFullStop(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + QLatin1Char('.');
    return message;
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

namespace {

// Appends the line for message to the open-for-append log; a log that cannot
// be written costs only a note on standard error.
void writeLine(QFile& log, const QString& message, const QDateTime& moment)
{
    const QByteArray line = logLine(moment, message).toUtf8() + "\r\n";
    // Flushed at once, so the line is on disk even if the program never comes
    // back from the box that follows.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(line) != line.size()
        || !log.flush())
        std::fprintf(stderr, "fotarium: cannot write to the log %s (%s): %s\n",
                     qUtf8Printable(log.fileName()), qUtf8Printable(log.errorString()),
                     qUtf8Printable(message));
}

} // namespace

void logException(const QString& logFileName, const std::exception_ptr& error, Dialogs& dialogs,
                  const QDateTime& moment)
{
    QFile log(logFileName);
    writeLine(log, errorMessage(error), moment);
    dialogs.error(withFullStop(innermostMessage(error)));
}

void appendToLog(const QString& logFileName, const QString& message, const QDateTime& moment)
{
    QFile log(logFileName);
    writeLine(log, message, moment);
}

} // namespace fotarium
