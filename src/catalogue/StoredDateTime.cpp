/*
 * Converts between date-times, their stored text and a count of milliseconds from Julian day 0.
 * The count is the middle form: the QDateTime functions at the end go through it in both
 * directions. Parsing is strict and takes three fixed layouts, told apart by length alone.
 */
#include "catalogue/StoredDateTime.h"

namespace fotarium {

namespace {

constexpr qint64 MsPerDay = 86400000;

// The value of `count` decimal digits at text[at], or -1 if any is not a digit.
int digitsAt(QByteArrayView text, qsizetype at, int count)
{
    // The caller must make sure that the text reaches to at + count.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

StoredMoment storedMoment(const QDateTime& moment)
{
    // One second past midnight on 1970-01-01, Julian day 2440588, gives 2440588 * 86400000 + 1000
    // = 210866803201000.
    return moment.date().toJulianDay() * MsPerDay + moment.time().msecsSinceStartOfDay();
}

QDateTime dateTimeOf(StoredMoment moment)
{
    // Division and remainder split the count rightly only from zero up; parsed moments, from year
    // 1 on, lie far above that.
    const qint64 day = moment / MsPerDay;
    const int ms = int(moment % MsPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms));
}

QString storedMomentText(StoredMoment moment)
{
    const QDate date = QDate::fromJulianDay(moment / MsPerDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(moment % MsPerDay));
    // The date alone is the start of every longer text of that day, so midnight still sorts first.
    if (time == QTime(0, 0))
        return QString::asprintf("%.4d-%.2d-%.2d", date.year(), date.month(), date.day());
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second(), time.msec());
}

std::optional<StoredMoment> parseStoredMoment(QByteArrayView text)
{
    const qsizetype length = text.size();
    // The length check comes first because the fixed positions below are read without further
    // bounds checks.
    if (length != 10 && length != 19 && length != 23)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    // A year with a non-digit arrives as -1, which QDate accepts as a year before year 1, so
    // isValid() alone would let it through.
    if (!date.isValid() || date.year() < 1)
        return std::nullopt;
    QTime time(0, 0);
    if (length > 10) {
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
            return std::nullopt;
        int ms = 0;
        if (length == 23) {
            if (text[19] != '.')
                return std::nullopt;
            ms = digitsAt(text, 20, 3);
        }
        // A part with a non-digit is -1 and makes the time invalid, as do 24 hours or 60 seconds.
        time = QTime(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), ms);
        if (!time.isValid())
            return std::nullopt;
    }
    return date.toJulianDay() * MsPerDay + time.msecsSinceStartOfDay();
}

QString storedDateTimeText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    return storedMomentText(storedMoment(moment));
}

std::optional<QDateTime> parseStoredDateTime(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    if (const auto moment = parseStoredMoment(latin1))
        return dateTimeOf(*moment);
    return std::nullopt;
}

} // namespace fotarium
