// A date and time as the user's regional settings show it: the short date, a
// blank and the long time, with the time left out at exactly midnight.
#pragma once

#include <QDateTime>
#include <QString>

namespace fotarium {

QString displayDateTime(const QDateTime& moment);

} // namespace fotarium
