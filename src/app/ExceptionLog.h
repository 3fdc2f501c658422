// The handler of every error that no command handles: one line per error in
// the log file beside the program, then the error box.
#pragma once

#include "core/Error.h"

#include <QDateTime>
#include <QString>
#include <exception>

namespace fotarium {

class Dialogs;

// The log line for an error at moment, without its line end: the regional
// short date, a blank and the long time (no time at exactly midnight), ":"
// and the message.
QString logLine(const QDateTime& moment, const QString& message);

// The text of the error box: a full stop is added when the last character's
// code is above that of "." (none after ".", ")", "!", a blank ...).
QString withFullStop(const QString& message);

// Appends logLine(moment, message) and CR LF, in UTF-8, to logFileName, then
// shows the innermost message with withFullStop through dialogs.error(); the
// log file stays open while the box shows. When the log cannot be written the
// box still shows, and the failure goes to standard error. Throws nothing of
// its own.
void logException(const QString& logFileName, const std::exception_ptr& error, Dialogs& dialogs,
                  const QDateTime& moment = QDateTime::currentDateTime());

// Appends the line for message without showing anything: for errors met
// where no box may open, such as while a grid paints.
void appendToLog(const QString& logFileName, const QString& message,
                 const QDateTime& moment = QDateTime::currentDateTime());

} // namespace fotarium
