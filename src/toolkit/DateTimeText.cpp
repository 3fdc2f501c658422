/*
 * Turns a moment into text in the system's locale: empty when invalid, the date alone at exactly
 * midnight, else date and time.
 */
#include "DateTimeText.h"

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
    return date + QLatin1Char(' ') + locale.toString(moment.time(), QLocale::LongFormat);
}

} // namespace fotarium
