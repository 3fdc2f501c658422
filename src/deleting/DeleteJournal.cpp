#include "deleting/DeleteJournal.h"

#include "core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace fotarium {

namespace {

// A file descriptor closed with its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void fail(const QString& doing, const QString& file, int error)
{
    throw Error(QStringLiteral("Cannot %1 the pending-deletes journal %2: %3").arg(doing, file, systemReason(error)));
}

void writeAll(int fd, const QByteArray& bytes, const QString& file)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(QStringLiteral("write"), file, written < 0 ? errno : ENOSPC);
        done += written;
    }
}

void syncFile(int fd, const QString& file)
{
    if (::fsync(fd) != 0)
        fail(QStringLiteral("flush"), file, errno);
}

// A new, renamed or removed entry is on the disk only once its folder is.
void syncFolderOf(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const Descriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        fail(QStringLiteral("flush the folder of"), file, errno);
}

QByteArray escaped(const QByteArray& path) { return path.toPercentEncoding("/"); }

qint64 number(const QByteArray& text, bool& ok)
{
    bool converted = false;
    const qint64 value = text.toLongLong(&converted);
    ok = ok && converted;
    return value;
}

quint64 unsignedNumber(const QByteArray& text, bool& ok)
{
    bool converted = false;
    const quint64 value = text.toULongLong(&converted);
    ok = ok && converted;
    return value;
}

} // namespace

DeleteJournal::DeleteJournal(const QString& catalogue) : fileName_(fileName(catalogue)) {}

QString DeleteJournal::fileName(const QString& catalogue) { return catalogue + QStringLiteral("-deleting"); }

QByteArray DeleteJournal::line(const PendingDelete& entry)
{
    return QByteArray::number(entry.ref) + ' ' + escaped(entry.path) + ' ' + escaped(entry.temporary) + ' '
        + QByteArray::number(quint64(entry.device)) + ' ' + QByteArray::number(quint64(entry.inode))
        + (entry.toTrash ? " trash\n" : "\n");
}

PendingDelete DeleteJournal::parse(const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    bool ok = parts.size() == 5 || (parts.size() == 6 && parts[5] == "trash");
    PendingDelete entry;
    if (ok) {
        entry.ref = number(parts[0], ok);
        entry.path = QByteArray::fromPercentEncoding(parts[1]);
        entry.temporary = QByteArray::fromPercentEncoding(parts[2]);
        entry.device = dev_t(unsignedNumber(parts[3], ok));
        entry.inode = ino_t(unsignedNumber(parts[4], ok));
        entry.toTrash = parts.size() == 6;
        ok = ok && entry.path.startsWith('/') && entry.temporary.startsWith('/');
    }
    if (!ok)
        throw Error(QStringLiteral("The pending-deletes journal holds a line it cannot read: %1")
                        .arg(QString::fromUtf8(line.left(200).toPercentEncoding(" /"))));
    return entry;
}

std::vector<PendingDelete> DeleteJournal::read() const
{
    const Descriptor fd(::open(QFile::encodeName(fileName_).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return {};
        fail(QStringLiteral("read"), fileName_, errno);
    }
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(QStringLiteral("read"), fileName_, errno);
        if (got == 0)
            break;
        content.append(buffer, got);
    }
    std::vector<PendingDelete> entries;
    qsizetype start = 0;
    for (qsizetype end = content.indexOf('\n'); end >= 0; end = content.indexOf('\n', start)) {
        entries.push_back(parse(content.mid(start, end - start)));
        start = end + 1;
    }
    return entries;
}

void DeleteJournal::add(const std::vector<PendingDelete>& entries) const
{
    QByteArray bytes;
    for (const PendingDelete& entry : entries)
        bytes += line(entry);
    const Descriptor fd(::open(QFile::encodeName(fileName_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        fail(QStringLiteral("open"), fileName_, errno);
    writeAll(fd.get(), bytes, fileName_);
    syncFile(fd.get(), fileName_);
    syncFolderOf(fileName_);
}

void DeleteJournal::remove(const std::vector<PendingDelete>& entries) const { change(entries, {}); }

void DeleteJournal::change(const std::vector<PendingDelete>& before, const std::vector<PendingDelete>& after) const
{
    std::vector<PendingDelete> left = read();
    std::erase_if(left, [&](const PendingDelete& entry) {
        return std::find(before.begin(), before.end(), entry) != before.end();
    });
    left.insert(left.end(), after.begin(), after.end());
    replace(left);
}

void DeleteJournal::replace(const std::vector<PendingDelete>& entries) const
{
    const QByteArray journal = QFile::encodeName(fileName_);
    if (entries.empty()) {
        if (::unlink(journal.constData()) != 0 && errno != ENOENT)
            fail(QStringLiteral("remove"), fileName_, errno);
        syncFolderOf(fileName_);
        return;
    }
    const QString fresh = fileName_ + QStringLiteral(".new");
    const QByteArray freshName = QFile::encodeName(fresh);
    {
        const Descriptor fd(::open(freshName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            fail(QStringLiteral("write"), fresh, errno);
        QByteArray bytes;
        for (const PendingDelete& entry : entries)
            bytes += line(entry);
        writeAll(fd.get(), bytes, fresh);
        syncFile(fd.get(), fresh);
    }
    if (::rename(freshName.constData(), journal.constData()) != 0)
        fail(QStringLiteral("replace"), fileName_, errno);
    syncFolderOf(fileName_);
}

} // namespace fotarium
