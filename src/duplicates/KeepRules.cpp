/*
 * Picks the record to keep by going once through the candidates and comparing each with the best
 * so far. The comparison walks the rules in order and stops at the first that tells the two apart;
 * names are looked at only when the times are equal. A name counts as a copy when taking marks off
 * its stem one at a time leads to the other's stem. ReferenceFolders stands apart from this: it
 * compares resolved folder paths and remembers the answer for each folder asked about.
 */
#include "duplicates/KeepRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace fotarium {

namespace {

// The marks file managers, cameras' software and browsers add to a copy's
// name: at the end of its stem, or before it.
const QRegularExpression& markAtEnd()
{
    // Numbers have at most three digits, so "IMG_1" carries a mark but "IMG_2024" does not.
    static const QRegularExpression mark(
        QStringLiteral(R"((?: \(copy(?: \d{1,3})?\)| - copy(?: \(\d{1,3}\))?| copy(?: \d{1,3})?| ?\(\d{1,3}\)|_\d{1,3})$)"),
        QRegularExpression::CaseInsensitiveOption);
    return mark;
}

const QRegularExpression& markAtStart()
{
    static const QRegularExpression mark(QStringLiteral(R"(^copy(?: \(\d{1,3}\))? of )"),
                                         QRegularExpression::CaseInsensitiveOption);
    return mark;
}

// The stem with one mark taken off; empty when it carries none.
QString withoutMark(const QString& stem)
{
    if (const QRegularExpressionMatch end = markAtEnd().match(stem); end.hasMatch())
        return stem.left(end.capturedStart());
    if (const QRegularExpressionMatch start = markAtStart().match(stem); start.hasMatch())
        return stem.mid(start.capturedEnd());
    return {};
}

// Where the last path component starts.
qsizetype fileStart(QStringView name)
{
    // Without a slash lastIndexOf gives -1, and the sum is 0: the whole name is the file.
    return name.lastIndexOf(u'/') + 1;
}

// Where the extension starts within the file name (its size when there is none).
qsizetype extensionStart(QStringView file)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    // A dot in first place, as in ".hidden", starts no extension.
    return dot > 0 ? dot : file.size();
}

QString resolved(const QString& folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QDir(folder).absolutePath());
    // The closing slash keeps "/photos2/" from counting as inside "/photos/" when prefixes are
    // compared.
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

bool isCopyName(QStringView copy, QStringView original)
{
    const QStringView copyFolders = copy.left(fileStart(copy));
    const QStringView originalFolders = original.left(fileStart(original));
    if (!copyFolders.endsWith(originalFolders))
        return false;
    // Whole folders only: "x2024-08/" does not add "x2024-" to "08/".
    const qsizetype added = copyFolders.size() - originalFolders.size();
    if (added > 0 && !originalFolders.isEmpty() && copyFolders[added - 1] != u'/')
        return false;
    const QStringView copyFile = copy.mid(fileStart(copy));
    const QStringView originalFile = original.mid(fileStart(original));
    // The same file name makes a copy only with folders added; with the same folders too, the
    // names are simply equal.
    if (copyFile == originalFile)
        return added > 0;
    const QStringView extension = originalFile.mid(extensionStart(originalFile));
    if (!copyFile.endsWith(extension))
        return false;
    const QStringView originalStem = originalFile.chopped(extension.size());
    QString stem = copyFile.chopped(extension.size()).toString();
    // "a_1 (2)" becomes "a_1" and then "a". The loop ends because a mark taken off shortens the
    // stem, and a stem without one comes back empty.
    while (stem.size() > originalStem.size()) {
        stem = withoutMark(stem);
        if (stem == originalStem)
            return true;
    }
    return false;
}

bool keptBefore(SearchKind search, const KeepFacts& a, const KeepFacts& b)
{
    if (a.underReference != b.underReference)
        return a.underReference;
    if (search == SearchKind::Similar) {
        if (a.pixels != b.pixels)
            return a.pixels > b.pixels;
        if (a.size != b.size)
            return a.size > b.size;
    }
    // NoTime is the least value, so a record without a DateTime comes before a dated one.
    if (a.time != b.time)
        return a.time < b.time;
    if (isCopyName(b.name, a.name))
        return true;
    if (isCopyName(a.name, b.name))
        return false;
    return a.order < b.order;
}

std::size_t chooseKept(SearchKind search, std::span<const KeepFacts> candidates)
{
    std::size_t kept = 0;
    for (std::size_t candidate = 1; candidate < candidates.size(); ++candidate) {
        // A candidate must win outright, so on a tie the earlier one stays.
        if (keptBefore(search, candidates[candidate], candidates[kept]))
            kept = candidate;
    }
    return kept;
}

ReferenceFolders::ReferenceFolders(const QStringList& folders) : folders_(folders)
{
    for (const QString& folder : folders)
        resolved_ << resolved(folder);
}

bool ReferenceFolders::holdsFile(const QString& file) const
{
    if (folders_.isEmpty())
        return false;
    const qsizetype slash = file.lastIndexOf(u'/');
    // A file directly in the root has its slash at 0, and its folder is "/" rather than an empty
    // path.
    return holdsFolder(slash > 0 ? file.left(slash) : QStringLiteral("/"));
}

bool ReferenceFolders::holdsFolder(const QString& folder) const
{
    if (folders_.isEmpty())
        return false;
    auto known = known_.constFind(folder);
    // Answers last as long as the object, even if a link changes meanwhile. This const method
    // writes to the cache, so threads sharing one object need a lock.
    if (known == known_.constEnd()) {
        const QString path = resolved(folder);
        const bool below = std::any_of(resolved_.begin(), resolved_.end(),
                                       [&](const QString& reference) { return path.startsWith(reference); });
        known = known_.insert(folder, below);
    }
    return *known;
}

} // namespace fotarium
