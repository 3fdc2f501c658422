// The settings file: an INI text file of "[Section]" headers and "key=value"
// lines, read and written by us so that everything the program does not know
// (other keys, other sections, ";" comments, even garbage lines) survives a save.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace fotarium {

class IniFile {
public:
    // A settings file is a few hundred bytes; a larger file than this is
    // refused whole rather than read in part, since a part would be all that
    // the next save writes back.
    static constexpr qint64 sizeLimit = qint64(64) << 20;

    // An empty file for path; nothing is read yet.
    explicit IniFile(QString path);

    // Reads the whole file: UTF-8 with or without a byte-order mark, or UTF-16
    // with one; CR LF, LF or a lone CR end a line; bytes that are not UTF-8 are
    // read leniently and written back as they were. A missing file (or a link
    // to nothing) reads as an empty one. Throws Error "Unable to read <path>:
    // <reason>" when the file exists but cannot be read whole, is larger than
    // sizeLimit, or is not a regular file (a fifo or a device is never opened
    // in a way that could block); then it stays empty.
    void read();

    const QString& path() const { return path_; }

    // The value of key in section (names match without regard to case; the
    // first of repeated names counts), blanks around it removed; defaultValue
    // when the key is missing.
    QString readString(QStringView section, QStringView key, const QString& defaultValue) const;
    // Whether the file holds the key in section.
    bool contains(QStringView section, QStringView key) const;

    // Sets the value, exactly as given, replacing the key's line or adding it
    // at the end of the section; adds the section at the end when missing. A
    // line that was not valid UTF-8 is kept byte for byte when the value is
    // the one read from it.
    // Throws Error when the value holds a line break, which the file cannot hold.
    void writeString(QStringView section, QStringView key, const QString& value);

    // Writes every line with CR LF, in UTF-8, through a temporary file that is
    // written, flushed and synced before it is renamed over the file, so that
    // a failure (a full disk, a size limit) leaves the old file as it was. A
    // symbolic link is saved through: its target is replaced, in the target's
    // folder, and the link stays. What is at the path but is no regular file
    // is never replaced. Throws Error "Unable to write to <path>: <reason>",
    // nested around "Unable to write to <path>" alone (see throwWithReason).
    void save() const;

private:
    enum class Kind : quint8 { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        // The text of a Section or Entry line.
        QString text;
        // What is written for the line, when it is not text in UTF-8: the
        // bytes as read of a line that is not valid UTF-8, or of a run of
        // Other lines (comments, blanks, garbage), joined with CR LF. The
        // program never looks into those, so they are kept as one block.
        QByteArray bytes;
    };

    // The index of the section's header line, or -1.
    qsizetype findSection(QStringView section) const;
    // The index of the key's line within the section that starts at header, or -1.
    qsizetype findEntry(qsizetype header, QStringView key) const;

    void parse(const QByteArray& bytes);

    QString path_;
    std::vector<Line> lines_;
};

} // namespace fotarium
