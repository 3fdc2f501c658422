// Long work spread over one worker thread per core, with a count of what is
// done for a progress display and a flag that cancels it from any thread.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

namespace fotarium {

struct WorkProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
};

// Runs work(index) for every index below count, spread over a pool of one
// thread per core, and returns when all have ended. Once cancelled is set no
// new index is started. An exception thrown by work ends the run and is
// thrown again here, on the caller's thread.
void forEachInParallel(qint64 count, const std::atomic<bool>& cancelled, const std::function<void(qint64 index)>& work);

} // namespace fotarium
