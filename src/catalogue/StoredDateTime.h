// DateTime values as MyPics stores them: text that sorts in the order of time,
// "yyyy-mm-dd hh:mm:ss.zzz", or the date alone when the time is exactly
// midnight. Reading also takes "yyyy-mm-dd hh:mm:ss".
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace fotarium {

QString storedDateTimeText(const QDateTime& moment); // "" for an invalid moment
std::optional<QDateTime> parseStoredDateTime(const QString& text);

// The dataset keeps a moment as a wall-clock count, free of time zones:
// Julian day * 86400000 + milliseconds of the day. It orders as time does.
using StoredMoment = qint64;

StoredMoment storedMoment(const QDateTime& moment); // the moment must be valid
QDateTime dateTimeOf(StoredMoment moment);
QString storedMomentText(StoredMoment moment);
std::optional<StoredMoment> parseStoredMoment(QByteArrayView text);

} // namespace fotarium
