// The SQL texts of the lists the program opens.
#pragma once

#include <QString>

namespace fotarium::ListQuery {

inline const QString AllRecords = QStringLiteral("SELECT * FROM MyPics\r\nOrder By DateTime,Name,Ref");
// The same records in the table's own order, which the dataset puts in the
// order of AllRecords itself: SQLite would sort whole rows, through files
// once they are many.
inline const QString AllRecordsAsStored = QStringLiteral("SELECT * FROM MyPics");
// 'y' in single quotes: the text y, whatever SQLite thinks of double-quoted strings.
inline const QString Tagged = QStringLiteral("SELECT * FROM MyPics WHERE Tag = 'y'\r\nOrder By DateTime,Name,ID");
inline const QString ForTagging = QStringLiteral("SELECT * FROM MyPics\r\nOrder by DateTime, Name");

} // namespace fotarium::ListQuery
