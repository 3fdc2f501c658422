// Thumbnails for a view of many pictures: made or read from the desktop's
// shared cache on worker threads, the pictures the view shows now first,
// those it no longer shows dropped from the queue, and the finished ones kept
// in memory up to a fixed budget, the least recently shown going first.
#pragma once

#include "picture/ThumbnailCache.h"

#include <QCache>
#include <QImage>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <functional>

namespace fotarium {

struct ThumbnailResult;

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // The thumbnails kept in memory: about 130 of 256 pixels, 500 of 128.
    static constexpr qint64 MemoryBudget = 32 << 20;

    // log is told once of a cache folder that cannot be written.
    ThumbnailLoader(ThumbnailSize size, std::function<void(const QString&)> log, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    ThumbnailSize size() const { return size_; }
    // Another size: the thumbnails in memory and in the queue are dropped.
    void setSize(ThumbnailSize size);

    // The thumbnail when it is in memory, otherwise a null image.
    QImage thumbnail(const QString& fileName);
    // True once the picture was tried and has no thumbnail (it cannot be read).
    bool failed(const QString& fileName) const { return failures_.contains(fileName); }
    // Tries those again when next shown: a list opened anew may name files
    // that have come back (a disk mounted again, a file restored).
    void forgetFailures() { failures_.clear(); }

    // The pictures the view shows now, in the order they should come: the
    // queue becomes these, less those in memory, under way or failed.
    void want(const QStringList& fileNames);

    // Workers: how the thumbnails are made (replaceable in tests), how many at once.
    using Fetch = std::function<ThumbnailResult(const QString& fileName, ThumbnailSize size, bool writeCache)>;
    void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }
    int pendingCount() const { return int(pending_.size()); }
    int runningCount() const { return running_; }

signals:
    void thumbnailReady(const QString& fileName);

private:
    void startWork();
    void finished(const QString& fileName, ThumbnailSize size, const ThumbnailResult& result);

    ThumbnailSize size_;
    std::function<void(const QString&)> log_;
    Fetch fetch_;
    QThreadPool pool_;
    QCache<QString, QImage> memory_;
    QSet<QString> failures_; // the pictures without a thumbnail this run
    QStringList pending_;
    QSet<QString> underWay_;
    int running_ = 0;
    bool writeCache_ = true;
};

} // namespace fotarium
