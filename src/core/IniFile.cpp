#include "core/IniFile.h"

#include "core/Error.h"
#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace fotarium {

namespace {

// "[Name]" with anything after the bracket; the name between the brackets.
QStringView sectionName(QStringView line)
{
    line = line.trimmed();
    return line.mid(1, line.indexOf(u']') - 1).trimmed();
}

QStringView entryKey(QStringView line) { return line.left(line.indexOf(u'=')).trimmed(); }

QStringView entryValue(QStringView line) { return line.mid(line.indexOf(u'=') + 1).trimmed(); }

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The offset of the CR or LF that ends the line starting at start, or the
// data's size for a last line without an end.
qsizetype lineEnd(const QByteArray& bytes, qsizetype start)
{
    for (qsizetype i = start; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\r')
            return i;
    return bytes.size();
}

// The file's bytes as UTF-8 without a byte-order mark: a UTF-16 file (told by
// its mark) is converted; anything else is kept byte for byte, so that bytes
// that are not UTF-8 can be written back as they were.
QByteArray decodedToUtf8(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.remove(0, 3);
    for (const auto& [mark, encoding] : {std::pair{QByteArrayView("\xFF\xFE"), QStringDecoder::Utf16LE},
                                         std::pair{QByteArrayView("\xFE\xFF"), QStringDecoder::Utf16BE}})
        if (bytes.startsWith(mark)) {
            QStringDecoder decoder(encoding);
            return QString(decoder.decode(QByteArrayView(bytes).sliced(2))).toUtf8();
        }
    return bytes;
}

// The file that saving replaces: a symbolic link's final target, so that the
// link stays and the new file takes the target's place in its own folder.
QString savedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString resolved = info.canonicalFilePath();
    // A link to nothing yet: its target is created.
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

void IniFile::read()
{
    lines_.clear();
    if (pathKind(path_) == PathKind::Missing)
        return;
    const auto fail = [this](const QString& reason) {
        throw Error(QStringLiteral("Unable to read %1: %2").arg(path_, reason));
    };
    QFile file;
    QString reason;
    if (!openRegularFile(path_, file, reason))
        fail(reason);
    const auto tooLarge = [&fail](qint64 size) {
        fail(QStringLiteral("at %1 bytes it is larger than the %2 MiB a settings file may have")
                 .arg(size).arg(sizeLimit >> 20));
    };
    if (file.size() > sizeLimit)
        tooLarge(file.size());
    // One byte more than allowed tells a file that grew since its size was taken.
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    if (bytes.size() > sizeLimit)
        tooLarge(bytes.size());
    parse(decodedToUtf8(bytes));
}

void IniFile::parse(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = lineEnd(bytes, start);
        const QByteArray raw = bytes.mid(start, end - start);
        start = end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n'
                    ? end + 2
                    : end + 1;

        Line line;
        line.text = decoder.decode(raw);
        const bool valid = !decoder.hasError();
        decoder.resetState();
        const QStringView trimmed = QStringView(line.text).trimmed();
        if (trimmed.startsWith(u'[') && trimmed.contains(u']'))
            line.kind = Kind::Section;
        else if (!trimmed.startsWith(u';') && trimmed.contains(u'=') && !entryKey(trimmed).isEmpty())
            line.kind = Kind::Entry;

        if (line.kind == Kind::Other) {
            if (!lines_.empty() && lines_.back().kind == Kind::Other)
                lines_.back().bytes += "\r\n" + raw;
            else
                lines_.push_back({Kind::Other, {}, raw});
            continue;
        }
        if (!valid)
            line.bytes = raw;
        lines_.push_back(std::move(line));
    }
}

qsizetype IniFile::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < qsizetype(lines_.size()); ++i)
        if (lines_[i].kind == Kind::Section && sameName(sectionName(lines_[i].text), section))
            return i;
    return -1;
}

qsizetype IniFile::findEntry(qsizetype header, QStringView key) const
{
    for (qsizetype i = header + 1; i < qsizetype(lines_.size()) && lines_[i].kind != Kind::Section; ++i)
        if (lines_[i].kind == Kind::Entry && sameName(entryKey(lines_[i].text), key))
            return i;
    return -1;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue) const
{
    const qsizetype header = findSection(section);
    const qsizetype entry = header < 0 ? -1 : findEntry(header, key);
    return entry < 0 ? defaultValue : entryValue(lines_[entry].text).toString();
}

bool IniFile::contains(QStringView section, QStringView key) const
{
    const qsizetype header = findSection(section);
    return header >= 0 && findEntry(header, key) >= 0;
}

void IniFile::writeString(QStringView section, QStringView key, const QString& value)
{
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw Error(QStringLiteral("Unable to write to %1: the value of %2 holds a line break")
                        .arg(path_, key));
    Line line;
    line.text = key.toString() + u'=' + value;
    line.kind = Kind::Entry;

    qsizetype header = findSection(section);
    if (header < 0) {
        lines_.push_back({Kind::Section, u'[' + section.toString() + u']', {}});
        lines_.push_back(std::move(line));
        return;
    }
    if (const qsizetype entry = findEntry(header, key); entry >= 0) {
        // A line that is not UTF-8 reads with replacement characters; writing
        // back the value as read keeps its bytes instead of those characters.
        const Line& old = lines_[entry];
        if (old.bytes.isEmpty() || entryValue(old.text) != value)
            lines_[entry] = std::move(line);
        return;
    }
    // After the section's last key, so that comments and blank lines that
    // separate it from the next section stay where they are.
    qsizetype at = header + 1;
    for (qsizetype i = header + 1; i < qsizetype(lines_.size()) && lines_[i].kind != Kind::Section; ++i)
        if (lines_[i].kind == Kind::Entry)
            at = i + 1;
    lines_.insert(lines_.begin() + at, std::move(line));
}

void IniFile::save() const
{
    QByteArray bytes;
    for (const Line& line : lines_) {
        bytes += line.kind == Kind::Other || !line.bytes.isEmpty() ? line.bytes : line.text.toUtf8();
        bytes += "\r\n";
    }
    const auto fail = [this](const QString& reason) {
        throwWithReason(QStringLiteral("Unable to write to %1").arg(path_), reason);
    };
    const QString target = savedFile(path_);
    // A fifo, a device or a folder at the path is left alone.
    if (const PathKind kind = pathKind(target); kind != PathKind::Missing && kind != PathKind::Regular)
        fail(notAFile(kind));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // QSaveFile buffers: a write that fails for want of space shows only in the
    // flush, and commit() would still put the short file in place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Qt's own text for a failed write says nothing ("Unknown error").
        const QString reason = systemReason(errno);
        file.cancelWriting();
        fail(reason);
    }
    if (::fsync(file.handle()) != 0) {
        const QString reason = systemReason(errno);
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit())
        fail(file.errorString());
}

} // namespace fotarium
