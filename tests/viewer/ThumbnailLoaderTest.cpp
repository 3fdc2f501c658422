// The loader's queue: what is on screen comes first, what left the screen is
// dropped, and a cache that cannot be written is said once.
#include "viewer/ThumbnailLoader.h"

#include "picture/Thumbnail.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace fotarium;

namespace {

// A fetch that waits to be let go and notes what it was asked for.
struct HeldFetch {
    QSemaphore gate;
    QMutex mutex;
    QStringList asked;

    ThumbnailLoader::Fetch fetch()
    {
        return [this](const QString& fileName, ThumbnailSize, bool) {
            {
                QMutexLocker lock(&mutex);
                asked.append(fileName);
            }
            gate.acquire();
            ThumbnailResult result;
            result.image = QImage(4, 4, QImage::Format_RGB32);
            result.cacheProblem = QStringLiteral("Cannot write the thumbnail x: No space left on device");
            return result;
        };
    }
};

void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(ThumbnailLoader, ShownPicturesFirstThoseScrolledAwayDroppedAndOneLogLine)
{
    QStringList log;
    HeldFetch held;
    {
        ThumbnailLoader loader(ThumbnailSize::Normal, [&](const QString& line) { log.append(line); });
        loader.setFetch(held.fetch());
        QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
        const int workers = std::max(1, QThread::idealThreadCount());
        QStringList screen;
        for (int i = 0; i < workers + 3; ++i)
            screen.append(QStringLiteral("/p/%1.jpg").arg(i));
        loader.want(screen);
        EXPECT_EQ(loader.runningCount(), workers);
        EXPECT_EQ(loader.pendingCount(), 3);

        // Scrolled on: the queue holds the new screen, less what is under way.
        loader.want({screen.first(), "/p/new1.jpg", "/p/new2.jpg"});
        EXPECT_EQ(loader.pendingCount(), 2);
        held.gate.release(workers + 2);
        waitFor([&] { return ready.count() == workers + 2; });
        EXPECT_EQ(held.asked.size(), workers + 2);
        EXPECT_TRUE(held.asked.contains("/p/new1.jpg"));
        EXPECT_TRUE(held.asked.contains("/p/new2.jpg"));
        EXPECT_FALSE(held.asked.contains(screen.last()));
        EXPECT_FALSE(loader.thumbnail(screen.first()).isNull());
        EXPECT_TRUE(loader.thumbnail(screen.last()).isNull());
        EXPECT_EQ(log.size(), 1);

        // What is in memory is not asked for again.
        loader.want({screen.first()});
        EXPECT_EQ(loader.runningCount() + loader.pendingCount(), 0);
    }
}

} // namespace
