#include "deleting/DeleteJournal.h"

#include "core/Error.h"
#include "core/PathEscape.h"
#include "deleting/DeleteSteps.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMultiHash>
#include <QThread>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium {

namespace {

// The longest line written: two paths of PATH_MAX bytes, each byte escaped
// as three, and the numbers. Anything longer is no line of ours.
constexpr qint64 maxLineLength = 64 * 1024;

// A file descriptor closed with its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

[[noreturn]] void fail(const QString& doing, const QString& file, int error)
{
    throw Error(QStringLiteral("Cannot %1 the pending-deletes journal %2: %3").arg(doing, file, systemReason(error)));
}

// Opens a file of the journal's without following a link or blocking on a
// fifo, and only as a regular file, of a sane size when it is to be read.
// Returns no descriptor for a missing file unless flags create it; throws for
// anything else.
enum class Size { Bounded, Any };
Descriptor openJournalFile(const QString& file, int flags, const QString& doing, Size size = Size::Bounded)
{
    Descriptor fd(::open(QFile::encodeName(file).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) {
        if (errno == ENOENT && !(flags & O_CREAT))
            return fd;
        if (errno == ELOOP)
            throw Error(QStringLiteral("Cannot %1 the pending-deletes journal %2: it is a symbolic link").arg(doing, file));
        if (errno != EISDIR)
            fail(doing, file, errno);
    }
    struct stat info;
    if (fd && ::fstat(fd.get(), &info) != 0)
        fail(doing, file, errno);
    if (!fd || !S_ISREG(info.st_mode))
        throw Error(QStringLiteral("Cannot %1 the pending-deletes journal %2: it is not a regular file").arg(doing, file));
    if (size == Size::Bounded && info.st_size > DeleteJournal::sizeLimit)
        throw Error(QStringLiteral("Cannot %1 the pending-deletes journal %2: it is larger than %3 MiB, which no "
                                   "journal of Fotarium's grows to; it is left as it is")
                        .arg(doing, file)
                        .arg(DeleteJournal::sizeLimit / (1024 * 1024)));
    return fd;
}

// The journal's lock, held for the life of the object. The lock file stays:
// removing it would let two programs lock two different files.
class JournalLock {
public:
    explicit JournalLock(const DeleteJournal& journal)
        : fd_(openJournalFile(journal.lockFileName(), O_RDWR | O_CREAT, QStringLiteral("lock"), Size::Any))
    {
        // Each holder lets go within moments; one that does not (a program
        // hung on a network disk) must not hang this one.
        QDeadlineTimer patience(DeleteJournal::lockPatience);
        while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                fail(QStringLiteral("lock"), journal.lockFileName(), errno);
            if (patience.hasExpired())
                throw Error(QStringLiteral("Cannot lock the pending-deletes journal %1: another program has held it "
                                           "locked for %2 seconds")
                                .arg(journal.lockFileName())
                                .arg(DeleteJournal::lockPatience.count() / 1000.0));
            QThread::msleep(5);
        }
    }

private:
    Descriptor fd_; // closing it lets go of the lock
};

void writeAll(int fd, const char* bytes, qint64 size, const QString& file)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, bytes + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(QStringLiteral("write"), file, written < 0 ? errno : ENOSPC);
        done += written;
    }
}

void writeAll(int fd, const QByteArray& bytes, const QString& file) { writeAll(fd, bytes.constData(), bytes.size(), file); }

void syncFile(int fd, const QString& file)
{
    if (::fsync(fd) != 0)
        fail(QStringLiteral("flush"), file, errno);
}

// A new, renamed or removed entry is on the disk only once its folder is.
void syncFolderOf(const QString& file)
{
    try {
        flushFoldersOf({QFile::encodeName(QFileInfo(file).absoluteFilePath())});
    } catch (const Error& error) {
        throw Error(QStringLiteral("Cannot flush the pending-deletes journal %1: %2").arg(file, error.message()));
    }
}

qint64 number(QByteArrayView text, bool& ok)
{
    bool converted = false;
    const qint64 value = text.toLongLong(&converted);
    ok = ok && converted;
    return value;
}

quint64 unsignedNumber(QByteArrayView text, bool& ok)
{
    bool converted = false;
    const quint64 value = text.toULongLong(&converted);
    ok = ok && converted;
    return value;
}

// The words of a line between single blanks; at most max of them, and one
// more when there are more.
std::vector<QByteArrayView> words(QByteArrayView text, std::size_t max)
{
    std::vector<QByteArrayView> found;
    for (qsizetype from = 0; found.size() <= max;) {
        const qsizetype blank = text.indexOf(' ', from);
        found.push_back(text.sliced(from, (blank < 0 ? text.size() : blank) - from));
        if (blank < 0)
            break;
        from = blank + 1;
    }
    return found;
}

// One line of the journal as it lies in the file, read or not.
struct Line {
    qint64 offset = 0;
    qint64 length = 0;       // without its line end
    bool terminated = false; // ends with a line end: not cut short
    std::optional<PendingDelete> entry;
    QByteArray start;        // its first bytes, to name it
};

// The journal open and its lines found, read a buffer at a time so that no
// more than one line is held at once.
struct Contents {
    Descriptor fd;
    std::vector<Line> lines;
};

Contents readContents(const QString& file)
{
    Contents contents{openJournalFile(file, O_RDONLY, QStringLiteral("read")), {}};
    if (!contents.fd)
        return contents;
    QByteArray text; // the line being read, up to maxLineLength bytes
    Line line;
    const auto endLine = [&](bool terminated) {
        line.terminated = terminated;
        line.start = text.left(200);
        if (terminated && line.length <= maxLineLength) {
            try {
                line.entry = DeleteJournal::parse(text);
            } catch (const Error&) {
            }
        }
        contents.lines.push_back(std::move(line));
        line = Line{};
        text.clear();
    };
    char buffer[65536];
    qint64 offset = 0;
    for (;;) {
        const ssize_t got = ::read(contents.fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(QStringLiteral("read"), file, errno);
        if (got == 0)
            break;
        for (const char* at = buffer; at < buffer + got;) {
            const char* end = static_cast<const char*>(std::memchr(at, '\n', size_t(buffer + got - at)));
            const qint64 size = (end ? end : buffer + got) - at;
            // Only the start of a line too long to be ours is kept.
            text.append(at, qsizetype(std::clamp<qint64>(maxLineLength + 1 - text.size(), 0, size)));
            line.length += size;
            offset += size;
            at += size;
            if (end) {
                endLine(true);
                line.offset = ++offset;
                ++at;
            }
        }
        // A journal that grows while it is read is no journal of ours.
        if (offset > DeleteJournal::sizeLimit)
            throw Error(QStringLiteral("Cannot read the pending-deletes journal %1: it is larger than %2 MiB")
                            .arg(file)
                            .arg(DeleteJournal::sizeLimit / (1024 * 1024)));
    }
    if (line.length > 0)
        endLine(false);
    return contents;
}

// Copies lines as they lie in the journal, each with its line end; lines
// that follow each other are copied together.
void copyLines(const Contents& from, const std::vector<const Line*>& lines, int to, const QString& toFile,
               const QString& fromFile)
{
    char buffer[65536];
    for (size_t first = 0; first < lines.size();) {
        size_t last = first;
        while (last + 1 < lines.size() && lines[last]->terminated
               && lines[last + 1]->offset == lines[last]->offset + lines[last]->length + 1)
            ++last;
        const qint64 start = lines[first]->offset;
        const qint64 length = lines[last]->offset + lines[last]->length + (lines[last]->terminated ? 1 : 0) - start;
        for (qint64 done = 0; done < length;) {
            const ssize_t got = ::pread(from.fd.get(), buffer, size_t(std::min<qint64>(sizeof buffer, length - done)),
                                        off_t(start + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                fail(QStringLiteral("read"), fromFile, got < 0 ? errno : EIO);
            writeAll(to, buffer, got, toFile);
            done += got;
        }
        // A last line cut short gets its end, so that lines added later start
        // lines of their own.
        if (!lines[last]->terminated)
            writeAll(to, "\n", 1, toFile);
        first = last + 1;
    }
}

// The lines of contents picked by keep, then the bytes of extra, replace the
// journal through a temporary of its own name and a rename; when nothing is
// left the journal goes.
template <typename Keep>
void rewrite(const QString& journal, const Contents& contents, Keep keep, const QByteArray& extra)
{
    std::vector<const Line*> kept;
    for (const Line& line : contents.lines) {
        if (keep(line))
            kept.push_back(&line);
    }
    if (kept.empty() && extra.isEmpty()) {
        if (::unlink(QFile::encodeName(journal).constData()) != 0 && errno != ENOENT)
            fail(QStringLiteral("remove"), journal, errno);
        syncFolderOf(journal);
        return;
    }
    QByteArray fresh = QFile::encodeName(journal) + ".new-XXXXXX";
    const Descriptor fd(::mkostemp(fresh.data(), O_CLOEXEC));
    const QString freshName = QFile::decodeName(fresh);
    if (!fd)
        fail(QStringLiteral("write"), freshName, errno);
    try {
        copyLines(contents, kept, fd.get(), freshName, journal);
        writeAll(fd.get(), extra, freshName);
        syncFile(fd.get(), freshName);
        if (::rename(fresh.constData(), QFile::encodeName(journal).constData()) != 0)
            fail(QStringLiteral("replace"), journal, errno);
    } catch (...) {
        ::unlink(fresh.constData());
        throw;
    }
    syncFolderOf(journal);
}

// A rewrite cut short by a stop leaves its temporary behind; none is being
// written while the lock is held.
void removeStaleTemporaries(const QString& journal)
{
    const QFileInfo info(journal);
    const QDir folder = info.absoluteDir();
    const QStringList stale = folder.entryList({info.fileName() + QStringLiteral(".new-??????")},
                                               QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : stale)
        ::unlink(QFile::encodeName(folder.filePath(name)).constData());
}

void appendLine(QByteArray& to, const PendingDelete& entry)
{
    to += QByteArray::number(entry.ref);
    to += ' ';
    appendEscapedPath(to, entry.path);
    to += ' ';
    appendEscapedPath(to, entry.temporary);
    to += ' ';
    to += QByteArray::number(quint64(entry.device));
    to += ' ';
    to += QByteArray::number(quint64(entry.inode));
    to += entry.toTrash ? " trash\n" : "\n";
}

QByteArray lines(const std::vector<PendingDelete>& entries)
{
    QByteArray bytes;
    qsizetype size = 0;
    for (const PendingDelete& entry : entries)
        size += 64 + entry.path.size() + entry.temporary.size();
    bytes.reserve(size);
    for (const PendingDelete& entry : entries)
        appendLine(bytes, entry);
    return bytes;
}

} // namespace

DeleteJournal::DeleteJournal(const QString& catalogue) : fileName_(fileName(catalogue)) {}

QString DeleteJournal::fileName(const QString& catalogue) { return catalogue + QStringLiteral("-deleting"); }

QByteArray DeleteJournal::line(const PendingDelete& entry)
{
    QByteArray bytes;
    appendLine(bytes, entry);
    return bytes;
}

PendingDelete DeleteJournal::parse(const QByteArray& line)
{
    const std::vector<QByteArrayView> parts = words(QByteArrayView(line).trimmed(), 6);
    bool ok = parts.size() == 5 || (parts.size() == 6 && parts[5] == "trash");
    PendingDelete entry;
    if (ok) {
        entry.ref = number(parts[0], ok);
        entry.path = unescapedPath(parts[1]);
        entry.temporary = unescapedPath(parts[2]);
        entry.device = dev_t(unsignedNumber(parts[3], ok));
        entry.inode = ino_t(unsignedNumber(parts[4], ok));
        entry.toTrash = parts.size() == 6;
        // A NUL would cut a path short at the system call.
        ok = ok && entry.path.startsWith('/') && entry.temporary.startsWith('/') && !entry.path.contains('\0')
            && !entry.temporary.contains('\0');
    }
    if (!ok)
        throw Error(QStringLiteral("The pending-deletes journal holds a line it cannot read: %1")
                        .arg(QString::fromUtf8(line.left(200).toPercentEncoding(" /"))));
    return entry;
}

namespace {

// A missing journal is not locked: the lock file cannot be made beside a
// catalogue on a read-only disk, where no delete could have begun either.
bool journalExists(const QString& file)
{
    struct stat info;
    return ::lstat(QFile::encodeName(file).constData(), &info) == 0 || errno != ENOENT;
}

} // namespace

std::vector<PendingDelete> DeleteJournal::read() const
{
    if (!journalExists(fileName_))
        return {};
    const JournalLock lock(*this);
    std::vector<PendingDelete> entries;
    for (const Line& line : readContents(fileName_).lines) {
        if (line.entry)
            entries.push_back(*line.entry);
    }
    return entries;
}

void DeleteJournal::add(const std::vector<PendingDelete>& entries) const
{
    const JournalLock lock(*this);
    const Descriptor fd = openJournalFile(fileName_, O_RDWR | O_CREAT | O_APPEND, QStringLiteral("open"));
    // A line cut short by a stop ends here, so that the new lines start
    // lines of their own.
    QByteArray bytes;
    const off_t size = ::lseek(fd.get(), 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(fd.get(), &last, 1, size - 1) != 1)
        fail(QStringLiteral("read"), fileName_, errno);
    if (last != '\n')
        bytes += '\n';
    bytes += lines(entries);
    writeAll(fd.get(), bytes, fileName_);
    syncFile(fd.get(), fileName_);
    syncFolderOf(fileName_);
}

void DeleteJournal::remove(const std::vector<PendingDelete>& entries) const { change(entries, {}); }

void DeleteJournal::change(const std::vector<PendingDelete>& before, const std::vector<PendingDelete>& after) const
{
    const JournalLock lock(*this);
    const Contents contents = readContents(fileName_);
    // A line goes when it reads back as one of before, whatever way its
    // bytes were escaped.
    QMultiHash<qint64, const PendingDelete*> going;
    for (const PendingDelete& entry : before)
        going.insert(entry.ref, &entry);
    const auto goes = [&](const PendingDelete& entry) {
        for (auto it = going.constFind(entry.ref); it != going.cend() && it.key() == entry.ref; ++it) {
            if (**it == entry)
                return true;
        }
        return false;
    };
    rewrite(fileName_, contents, [&](const Line& l) { return !l.entry || !goes(*l.entry); }, lines(after));
}

QStringList DeleteJournal::settle(const std::function<Fate(const PendingDelete&)>& decide) const
{
    if (!journalExists(fileName_))
        return {};
    const JournalLock lock(*this);
    removeStaleTemporaries(fileName_);
    const Contents contents = readContents(fileName_);
    std::vector<Fate> fates;
    QStringList unreadable;
    for (const Line& line : contents.lines) {
        // An empty line holds nothing to keep or tell.
        if (!line.entry && line.length == 0) {
            fates.push_back(Fate::Drop);
            continue;
        }
        fates.push_back(line.entry ? decide(*line.entry) : Fate::SetAside);
        if (!line.entry)
            unreadable << QString::fromUtf8(line.start.toPercentEncoding(" /"))
                    + (line.length > line.start.size() ? QStringLiteral("...") : QString());
    }
    const auto fateOf = [&](const Line& line) { return fates[size_t(&line - contents.lines.data())]; };
    bool anyAside = false;
    for (const Line& line : contents.lines)
        anyAside = anyAside || fateOf(line) == Fate::SetAside;
    if (anyAside) {
        // Kept aside before the journal lets go of them, so that nothing is lost.
        const QString aside = unreadableFileName();
        const Descriptor fd = openJournalFile(aside, O_WRONLY | O_CREAT | O_APPEND, QStringLiteral("keep lines of"),
                                              Size::Any);
        std::vector<const Line*> setAside;
        for (const Line& line : contents.lines) {
            if (fateOf(line) == Fate::SetAside)
                setAside.push_back(&line);
        }
        copyLines(contents, setAside, fd.get(), aside, fileName_);
        syncFile(fd.get(), aside);
        syncFolderOf(aside);
    }
    bool changed = false;
    for (const Line& line : contents.lines)
        changed = changed || fateOf(line) != Fate::Keep;
    if (changed)
        rewrite(fileName_, contents, [&](const Line& line) { return fateOf(line) == Fate::Keep; }, {});
    return unreadable;
}

} // namespace fotarium
