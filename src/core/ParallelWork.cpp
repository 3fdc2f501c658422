#include "core/ParallelWork.h"

#include <QThreadPool>

#include <algorithm>

#include <exception>
#include <mutex>

namespace fotarium {

void forEachInParallel(qint64 count, const std::atomic<bool>& cancelled, const std::function<void(qint64 index)>& work)
{
    if (count <= 0)
        return;
    // A pool of our own: the global one may be busy with Qt's work or with the
    // caller itself, and a run must never wait for a thread it occupies.
    QThreadPool pool;
    const int threads = int(std::min<qint64>(count, std::max(1, QThreadPool::globalInstance()->maxThreadCount())));
    pool.setMaxThreadCount(threads);
    std::atomic<qint64> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    for (int thread = 0; thread < threads; ++thread) {
        pool.start([&] {
            for (;;) {
                if (cancelled.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
                    return;
                const qint64 index = next.fetch_add(1, std::memory_order_relaxed);
                if (index >= count)
                    return;
                try {
                    work(index);
                } catch (...) {
                    const std::lock_guard lock(failureLock);
                    if (!failure)
                        failure = std::current_exception();
                    failed = true;
                    return;
                }
            }
        });
    }
    pool.waitForDone();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace fotarium
