#include "core/IniFile.h"

#include "core/Error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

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

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

void IniFile::read()
{
    lines_.clear();
    truncated_ = false;
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Unable to read %1").arg(path_));
    QByteArray bytes = file.read(readLimit + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Unable to read %1").arg(path_));
    if (bytes.size() > readLimit) {
        // Keep whole lines only: a line cut at the limit could read as a wrong value.
        truncated_ = true;
        bytes.truncate(bytes.lastIndexOf('\n', readLimit - 1) + 1);
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype length = end - start;
        if (length > 0 && bytes[end - 1] == '\r')
            --length;
        const QByteArray raw = bytes.mid(start, length);
        start = end + 1;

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
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Unable to write to %1").arg(path_));
}

} // namespace fotarium
