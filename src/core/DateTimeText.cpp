#include "core/DateTimeText.h"

#include <QLocale>

namespace fotarium {

QString displayDateTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() == QTime(0, 0))
        return date;
    // The long time without its time-zone name, which says nothing here: the
    // times are the computer's local ones.
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    QString timeFormat;
    bool quoted = false;
    for (const QChar c : longFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            timeFormat += c;
    }
    return date + QLatin1Char(' ') + locale.toString(moment.time(), timeFormat.trimmed());
}

} // namespace fotarium
