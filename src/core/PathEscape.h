// Paths kept in a line of text (the pending-deletes journal, a settings
// value): every byte but letters, digits, "-", ".", "_", "~" and "/" is
// percent-escaped, so that any bytes a file name may hold, spaces, ";" and
// line ends included, survive the line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fotarium {

QByteArray escapedPath(const QByteArray& path);
// The same, appended in place: the journal writes a line for each file of a command.
void appendEscapedPath(QByteArray& to, const QByteArray& path);
QByteArray unescapedPath(QByteArrayView text);

// Folders as one value: each escaped, joined by ";". Empty folders are left out.
QString joinedFolders(const QStringList& folders);
QStringList splitFolders(const QString& value);

} // namespace fotarium
