/*
 * Serves thumbnails from a memory cache and makes the missing ones on a thread pool. want()
 * replaces the queue, startWork() passes names to workers, and each worker posts its result back
 * as a queued call to finished(), which files it and calls startWork() again. Workers never touch
 * the queue, the counts or the cache directly, so these need no lock as long as callers stay on
 * the loader's thread.
 */
#include "viewer/ThumbnailLoader.h"

#include "picture/Thumbnail.h"

#include <QMetaObject>

namespace fotarium {

ThumbnailLoader::ThumbnailLoader(ThumbnailSize size, std::function<void(const QString&)> log, QObject* parent)
    : QObject(parent), size_(size), log_(std::move(log)), fetch_(fetchThumbnail)
{
    // Cost is counted in bytes: 256 by 256 pixels at 4 bytes each take 262,144, so 128 such images
    // fit.
    memory_.setMaxCost(MemoryBudget);
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader()
{
    pending_.clear();
    // The workers' results are queued to this object; Qt drops them with it.
    pool_.waitForDone();
}

void ThumbnailLoader::setSize(ThumbnailSize size)
{
    if (size == size_)
        return;
    size_ = size;
    memory_.clear();
    failures_.clear();
    pending_.clear();
}

QImage ThumbnailLoader::thumbnail(const QString& fileName)
{
    const QImage* image = memory_.object(fileName); // also marks it as recently shown
    return image ? *image : QImage();
}

void ThumbnailLoader::want(const QStringList& fileNames)
{
    pending_.clear();
    for (const QString& fileName : fileNames) {
        if (!memory_.contains(fileName) && !underWay_.contains(fileName) && !failures_.contains(fileName))
            pending_.append(fileName);
    }
    startWork();
}

void ThumbnailLoader::startWork()
{
    // Names beyond the worker limit wait in pending_ rather than in the pool, where want() could
    // no longer drop them.
    while (!pending_.isEmpty() && running_ < pool_.maxThreadCount()) {
        const QString fileName = pending_.takeFirst();
        underWay_.insert(fileName);
        ++running_;
        const ThumbnailSize size = size_;
        const bool write = writeCache_;
        pool_.start([this, fileName, size, write, fetch = fetch_] {
            ThumbnailResult result;
            try {
                result = fetch(fileName, size, write);
            } catch (const std::exception& error) {
                // The image stays null, so finished() records a failure; ending without a posted
                // result would leave running_ too high for good.
                result.error = QString::fromUtf8(error.what());
            }
            QMetaObject::invokeMethod(this, [this, fileName, size, result] { finished(fileName, size, result); },
                                      Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::finished(const QString& fileName, ThumbnailSize size, const ThumbnailResult& result)
{
    --running_;
    underWay_.remove(fileName);
    if (!result.cacheProblem.isEmpty() && writeCache_) {
        // One line for the run: the page goes on from memory.
        writeCache_ = false;
        if (log_)
            log_(result.cacheProblem + QStringLiteral(" (thumbnails are kept in memory only from now on)"));
    }
    // A result begun at an earlier size is dropped, but only after its worker was counted out
    // above.
    if (size == size_) {
        if (result.image.isNull())
            failures_.insert(fileName);
        else
            memory_.insert(fileName, new QImage(result.image), std::max<qsizetype>(1, result.image.sizeInBytes()));
        emit thumbnailReady(fileName);
    }
    startWork();
}

} // namespace fotarium
