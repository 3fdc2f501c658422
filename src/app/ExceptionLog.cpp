#include "app/ExceptionLog.h"

#include "core/DateTimeText.h"
#include "toolkit/Dialogs.h"

#include <QFile>

#include <cstdio>

namespace fotarium {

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
