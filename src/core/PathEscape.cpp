#include "core/PathEscape.h"

#include <QFile>

namespace fotarium {

QByteArray escapedPath(const QByteArray& path) { return path.toPercentEncoding("/"); }

QByteArray unescapedPath(const QByteArray& text) { return QByteArray::fromPercentEncoding(text); }

QString joinedFolders(const QStringList& folders)
{
    QByteArrayList escaped;
    for (const QString& folder : folders) {
        if (!folder.isEmpty())
            escaped << escapedPath(QFile::encodeName(folder));
    }
    return QString::fromLatin1(escaped.join(';'));
}

QStringList splitFolders(const QString& value)
{
    QStringList folders;
    for (const QByteArray& part : value.toLatin1().split(';')) {
        if (!part.isEmpty())
            folders << QFile::decodeName(unescapedPath(part));
    }
    return folders;
}

} // namespace fotarium
