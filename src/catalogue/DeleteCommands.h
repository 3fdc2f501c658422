// Deleting picture files together with their records. A file is deleted
// first, and its record removed only once the file is gone, so a file that
// stays on disk keeps its record and its tag and is reported instead.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace fotarium {

class Dataset;

struct UndeletedFile {
    QString file;
    QString reason; // the system's reason, or why Fotarium refused
};

struct DeletionReport {
    int filesDeleted = 0;
    int recordsRemoved = 0;
    std::vector<UndeletedFile> undeleted; // each kept its record and its tag
};

// "Delete": deletes file and then removes the record whose Ref is ref (both
// taken before the question, whatever moved the current record since). A
// missing file: the record is removed all the same. protectedFiles are never
// deleted (see PictureFileDeleter). Throws Error when no listed record has
// that Ref (nothing is deleted then), and SqliteError naming the file when
// the record cannot be removed after its file was deleted.
DeletionReport deleteRecordAndFile(Dataset& pix, qint64 ref, const QString& file,
                                   const QStringList& protectedFiles);

// "Del Tag": for every record tagged exactly "y" whose file exists, deletes
// the file and then removes the record. A tagged record whose file is
// missing stays, still tagged. Errors of the catalogue stop the walk as
// above, with the files already refused added to the message.
DeletionReport deleteTaggedFiles(Dataset& pix, const QStringList& protectedFiles);

// The one message shown after a command that could not delete some files;
// empty when there are none.
QString undeletedFilesMessage(const std::vector<UndeletedFile>& undeleted);

} // namespace fotarium
