// The import: one new catalogue record for each found file that the dataset
// does not already hold under the same full path.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace fotarium {

class Dataset;

// What the user reads when an import stops at a file.
inline const QString ImportErrorMessage = QStringLiteral("Error adding files, they may already exist.");

struct ImportResult {
    int added = 0;
    int skipped = 0;          // already in the dataset under the same full path
    bool cancelled = false;   // the progress hook asked to stop before the last file
    QString failedFile;       // the file the import stopped at; empty when it did not stop
    QString error;            // why it stopped there
    bool stoppedByError() const { return !failedFile.isEmpty(); }
};

// The log line for an import that stopped at a file: the file and the reason,
// which the box (ImportErrorMessage) does not show.
QString importStopLine(const ImportResult& result);

enum class ImportProgress { Continue, Cancel };
// Called after each file with the files done so far and the files found.
using ImportProgressHook = std::function<ImportProgress(qsizetype done, qsizetype found)>;

// Adds the files found under folder (full paths, in order) to the dataset,
// each with ID runId, Path folderPrefix(folder), Name the rest of its path, its
// modification time and its size; Post assigns Ref through the dataset's
// BeforePost. A file counts as known when some record the dataset holds, or
// one added in this run, has Path followed by Name equal to it, letter case
// included. The first file that cannot be added (its time stamp unreadable or
// outside 1980 to 2107, the catalogue refusing the record, ...) ends the
// import, with the reason in the result: its record is dropped, those before
// it stay stored. The progress hook runs after every file, so it should be
// cheap until it decides to show something.
ImportResult importFiles(Dataset& pix, const QStringList& found, const QString& folder, qint64 runId,
                         const ImportProgressHook& progress = {});

} // namespace fotarium
