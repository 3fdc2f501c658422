/*
 * Percent-escapes paths byte by byte and packs folder lists into one line of text. The list
 * functions convert names to the file system's bytes first, and splitFolders undoes joinedFolders
 * in reverse order.
 */
#include "core/PathEscape.h"

#include <QFile>

namespace fotarium {

QByteArray escapedPath(const QByteArray& path)
{
    QByteArray escaped;
    appendEscapedPath(escaped, path);
    return escaped;
}

// As QByteArray::toPercentEncoding("/") escapes, without its slower general case.
void appendEscapedPath(QByteArray& to, const QByteArray& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const qsizetype start = to.size();
    // Room for the worst case, three bytes for each one; the unused end is cut off below. "a b"
    // reserves 9 and keeps the 5 of "a%20b".
    to.resize(start + 3 * path.size());
    char* out = to.data() + start;
    for (const char c : path) {
        // Unsigned, so that bytes from 0x80 up give a valid index into hex.
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
            || u == '_' || u == '~' || u == '/') {
            *out++ = c;
        } else {
            *out++ = '%';
            *out++ = hex[u >> 4];
            *out++ = hex[u & 15];
        }
    }
    to.truncate(out - to.constData());
}

QByteArray unescapedPath(QByteArrayView text)
{
    return QByteArray::fromPercentEncoding(QByteArray::fromRawData(text.data(), text.size()));
}

QString joinedFolders(const QStringList& folders)
{
    QByteArrayList escaped;
    for (const QString& folder : folders) {
        if (!folder.isEmpty())
            escaped << escapedPath(QFile::encodeName(folder));
    }
    // A ";" inside a name is already "%3B", so each one left is a separator, and the text is plain
    // ASCII.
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
