#include "importing/Importer.h"

#include "catalogue/Dataset.h"
#include "core/Error.h"
#include "importing/FileStamp.h"
#include "importing/ScanFolder.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace fotarium {

namespace {

// The full paths (Path followed by Name) of the records the dataset holds
// that lie in the searched folder, and of those added since, to check each
// found file in constant time. A record elsewhere cannot equal a found file,
// so a folder added to a large catalogue costs a walk over its records, not a
// table of all of them. The parts are hashed and compared as UTF-8 where the
// list holds them, so that no string is made of each of a million records; a
// name may lie there in two pieces (see TextBytes).
class KnownFiles {
public:
    // Holds the records whose full path begins with `within` (all of them
    // when it is empty).
    KnownFiles(const Dataset& pix, const QString& within) : within_(within.toUtf8())
    {
        slots_.assign(slotCountFor(0), Empty);
        const int count = pix.RecordCount();
        for (int row = 0; row < count; ++row) {
            const TextBytes path = pix.utf8At(row, Field::Path);
            if (!isLastPath(path))
                placePath(path);
            if (pathLies_ == Lies::Never)
                continue;
            const TextBytes name = pix.utf8At(row, Field::Name);
            if (pathLies_ == Lies::Always || startsWithRest(name.view()))
                add(name);
        }
    }

    bool contains(const QString& file) const
    {
        const QByteArray bytes = file.toUtf8();
        const QByteArrayView whole(bytes);
        const std::size_t hash = hashOf({whole, {}, {}});
        for (std::size_t slot = hash & mask(); slots_[slot] != Empty; slot = (slot + 1) & mask()) {
            const Entry& entry = entries_[slots_[slot]];
            if (entry.hash == hash && isJoinedFrom(whole, entry.parts))
                return true;
        }
        return false;
    }

    // A record added in this run, as it holds its texts.
    void add(const QString& path, const QString& name)
    {
        owned_.push_back(path.toUtf8());
        const QByteArrayView pathBytes(owned_.back());
        owned_.push_back(name.toUtf8());
        insert({pathBytes, QByteArrayView(owned_.back()), {}});
    }

private:
    using Parts = std::array<QByteArrayView, 3>; // the path, then the name's one or two pieces
    struct Entry {
        std::size_t hash;
        Parts parts;
    };
    static constexpr quint32 Empty = 0xffffffff;

    // Whether the records with a Path lie within the searched folder: all
    // of them, none, or those whose Name begins with the rest of it.
    enum class Lies { Always, Never, WhenNameBegins };

    // Rows in a row mostly share their Path, which the list holds once, so
    // it is looked at again only when another one comes. A path in two
    // pieces is joined in a buffer of its own row and always looked at.
    bool isLastPath(const TextBytes& path) const
    {
        return lastPathHeld_ && path.tail().isEmpty() && path.view().data() == lastPath_.data()
               && path.size() == lastPath_.size();
    }

    void placePath(const TextBytes& path)
    {
        lastPathHeld_ = path.tail().isEmpty();
        lastPath_ = path.view();
        readablePath_ = readable(path);
        if (readablePath_.startsWith(within_)) {
            pathLies_ = Lies::Always;
        } else if (QByteArrayView(within_).startsWith(readablePath_)) {
            pathLies_ = Lies::WhenNameBegins;
            rest_ = QByteArrayView(within_).sliced(readablePath_.size());
        } else {
            pathLies_ = Lies::Never;
        }
    }

    bool startsWithRest(QByteArrayView name)
    {
        if (name.isValidUtf8())
            return name.startsWith(rest_);
        return QString::fromUtf8(name).toUtf8().startsWith(rest_);
    }

    // A text read from the catalogue as bytes that are no valid UTF-8 is
    // known by the text it reads as, as the found files' names are. A path
    // in two pieces is joined here: a folder's name ends with '/', so the
    // list seldom splits one.
    QByteArrayView readable(const TextBytes& text)
    {
        if (text.tail().isEmpty() && text.view().isValidUtf8())
            return text.view();
        return own(text.view());
    }

    void add(const TextBytes& name)
    {
        if (name.view().isValidUtf8())
            insert({readablePath_, name.head(), name.tail()});
        else
            insert({readablePath_, own(name.view()), {}});
    }

    QByteArrayView own(QByteArrayView bytes)
    {
        owned_.push_back(QString::fromUtf8(bytes).toUtf8());
        return QByteArrayView(owned_.back());
    }

    void insert(const Parts& parts)
    {
        if (2 * (entries_.size() + 1) > slots_.size())
            grow();
        entries_.push_back({hashOf(parts), parts});
        place(entries_.size() - 1);
    }

    static bool isJoinedFrom(QByteArrayView whole, const Parts& parts)
    {
        for (const QByteArrayView part : parts) {
            if (!whole.startsWith(part))
                return false;
            whole = whole.sliced(part.size());
        }
        return whole.isEmpty();
    }

    // FNV-1a over the bytes of the parts in turn: the same value for any
    // split of the same full path.
    static std::size_t hashOf(const Parts& parts)
    {
        std::size_t hash = 14695981039346656037ull;
        for (QByteArrayView part : parts) {
            for (const char c : part)
                hash = (hash ^ quint8(c)) * 1099511628211ull;
        }
        return hash;
    }

    static std::size_t slotCountFor(std::size_t entries)
    {
        std::size_t count = 64;
        while (count < 2 * entries + 2)
            count *= 2;
        return count;
    }

    std::size_t mask() const { return slots_.size() - 1; }

    void place(std::size_t index)
    {
        std::size_t slot = entries_[index].hash & mask();
        while (slots_[slot] != Empty)
            slot = (slot + 1) & mask();
        slots_[slot] = quint32(index);
    }

    void grow()
    {
        slots_.assign(slots_.size() * 2, Empty);
        for (std::size_t index = 0; index < entries_.size(); ++index)
            place(index);
    }

    std::vector<Entry> entries_;
    std::vector<quint32> slots_; // open addressing, at most half full
    std::deque<QByteArray> owned_; // texts not held by the list; a deque never moves them
    const QByteArray within_;
    QByteArrayView lastPath_;     // as the list holds it, when lastPathHeld_
    bool lastPathHeld_ = false;
    QByteArrayView readablePath_; // the same, as the found files' names read
    Lies pathLies_ = Lies::Never;
    QByteArrayView rest_;         // of within_ after readablePath_
};

// Drops the record being added unless it was stored, whatever ends the step.
class PendingRecord {
public:
    explicit PendingRecord(Dataset& pix) : pix_(pix) { pix_.Append(); }
    ~PendingRecord()
    {
        if (pix_.State() == DatasetState::Insert)
            pix_.Cancel();
    }
    PendingRecord(const PendingRecord&) = delete;
    PendingRecord& operator=(const PendingRecord&) = delete;

private:
    Dataset& pix_;
};

// The file's stamp read under the name its record holds. A name that is not
// valid UTF-8 reaches us with replacement characters in it: no file has that
// name, and the record could not hold the real one.
FileStamp stampOf(const QString& found, const QString& stored)
{
    try {
        return readFileStamp(stored);
    } catch (const Error&) {
        if (found.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(found))
            throw Error(QStringLiteral("The name of %1 is not valid UTF-8, so the catalogue cannot hold it.").arg(found));
        throw;
    }
}

// Adds one file and notes it, as the record holds it, among the known ones.
void addRecord(Dataset& pix, const QString& file, const QString& path, qint64 runId, KnownFiles& known)
{
    if (!file.startsWith(path))
        throw Error(QStringLiteral("%1 does not lie in %2.").arg(file, path));
    PendingRecord pending(pix);
    pix.field(Field::ID).SetAsInteger(runId);
    pix.field(Field::Path).SetAsString(path);
    pix.field(Field::Name).SetAsString(file.mid(path.size()));
    // The stamp is read under the name the record holds, so a name the
    // record cannot keep exactly is caught here instead of being stored.
    const QString storedPath = pix.field(Field::Path).AsString();
    const QString storedName = pix.field(Field::Name).AsString();
    const FileStamp stamp = stampOf(file, storedPath + storedName);
    pix.field(Field::DateTime).SetAsDateTime(stamp.modified);
    pix.field(Field::Size).SetAsFloat(stamp.kilobytes);
    pix.Post();
    known.add(storedPath, storedName);
}

} // namespace

QString importStopLine(const ImportResult& result)
{
    return QStringLiteral("The import stopped at %1: %2").arg(result.failedFile, result.error);
}

ImportResult importFiles(Dataset& pix, const QStringList& found, const QString& folder, qint64 runId,
                         const ImportProgressHook& progress)
{
    ImportResult result;
    if (found.isEmpty())
        return result;
    const QString path = folderPrefix(folder);
    FrozenControls frozen(pix);
    // Files found elsewhere than in the folder (which the search never gives)
    // are still checked against every record.
    const bool allWithin = std::all_of(found.begin(), found.end(), [&](const QString& file) { return file.startsWith(path); });
    KnownFiles known(pix, allWithin ? path : QString());
    for (qsizetype done = 0; done < found.size();) {
        const QString& file = found.at(done);
        if (known.contains(file)) {
            ++result.skipped;
        } else {
            try {
                addRecord(pix, file, path, runId, known);
                ++result.added;
            } catch (const Error& error) {
                result.failedFile = file;
                result.error = error.message();
                break;
            }
        }
        ++done;
        if (progress && progress(done, found.size()) == ImportProgress::Cancel && done < found.size()) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}

} // namespace fotarium
