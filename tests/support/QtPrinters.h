// Lets GoogleTest print Qt texts and times readably in failure messages
// (include it in the test files that compare them).
#pragma once

#include <QDateTime>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QDateTime& moment, std::ostream* os)
{
    *os << (moment.isValid() ? moment.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid)"));
}
