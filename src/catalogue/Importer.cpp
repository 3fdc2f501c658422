#include "catalogue/Importer.h"

#include "catalogue/Dataset.h"
#include "catalogue/FileStamp.h"
#include "catalogue/ScanFolder.h"
#include "toolkit/Error.h"

#include <QSet>

namespace fotarium {

namespace {

// Full paths of every record the dataset holds, built once so that each
// found file is checked in constant time.
QSet<QString> knownFiles(const Dataset& pix)
{
    QSet<QString> known;
    const int count = pix.RecordCount();
    known.reserve(count);
    for (int row = 0; row < count; ++row)
        known.insert(pix.textAt(row, Field::Path) + pix.textAt(row, Field::Name));
    return known;
}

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

// Adds one file and returns its full path as the record holds it.
QString addRecord(Dataset& pix, const QString& file, const QString& path, qint64 runId)
{
    if (!file.startsWith(path))
        throw Error(QStringLiteral("%1 does not lie in %2.").arg(file, path));
    PendingRecord pending(pix);
    pix.field(Field::ID).SetAsInteger(runId);
    pix.field(Field::Path).SetAsString(path);
    pix.field(Field::Name).SetAsString(file.mid(path.size()));
    // The stamp is read under the name the record holds, so a name the
    // record cannot keep exactly is caught here instead of being stored.
    const QString stored = pix.field(Field::Path).AsString() + pix.field(Field::Name).AsString();
    const FileStamp stamp = readFileStamp(stored);
    pix.field(Field::DateTime).SetAsDateTime(stamp.modified);
    pix.field(Field::Size).SetAsFloat(stamp.kilobytes);
    pix.Post();
    return stored;
}

} // namespace

ImportResult importFiles(Dataset& pix, const QStringList& found, const QString& folder, qint64 runId,
                         const ImportProgressHook& progress)
{
    ImportResult result;
    if (found.isEmpty())
        return result;
    const QString path = folderPrefix(folder);
    FrozenControls frozen(pix);
    QSet<QString> known = knownFiles(pix);
    for (qsizetype done = 0; done < found.size();) {
        const QString& file = found.at(done);
        if (known.contains(file)) {
            ++result.skipped;
        } else {
            try {
                known.insert(addRecord(pix, file, path, runId));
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
