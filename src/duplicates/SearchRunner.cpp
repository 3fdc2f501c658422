/*
 * Runs a search on a worker thread while a timer on the runner's thread reports its counters. The
 * worker posts its plan back as a queued call, so collect() ends the run and emits finished() on
 * the runner's thread. Both threads share one WorkProgress, which has to outlive the worker.
 */
#include "duplicates/SearchRunner.h"

#include "core/Error.h"
#include "core/GuardedConnect.h"

#include <QMetaObject>
#include <QPointer>

namespace fotarium {

namespace {

constexpr int ProgressInterval = 100; // ms

} // namespace

SearchRunner::SearchRunner(QObject* parent) : QObject(parent)
{
    poll_.setInterval(ProgressInterval);
    connectGuarded(&poll_, &QTimer::timeout, this, &SearchRunner::reportProgress);
}

SearchRunner::~SearchRunner()
{
    stopAndWait();
}

bool SearchRunner::start(Search search)
{
    if (running())
        return false;
    progress_ = std::make_unique<WorkProgress>();
    WorkProgress* progress = progress_.get();
    // If run 1 is stopped and run 2 started before run 1's queued plan arrives, that plan carries
    // 1 against 2 and collect() drops it.
    const quint64 generation = ++generation_;
    worker_ = std::thread([this, progress, generation, search = std::move(search)] {
        TagPlan plan;
        QString error;
        try {
            plan = search(*progress);
        } catch (const std::exception& failure) {
            plan.cancelled = true;
            error = QString::fromUtf8(failure.what());
        }
        // Queued to the runner's thread; dropped there when the runner was
        // stopped meanwhile.
        QMetaObject::invokeMethod(this, [this, generation, plan = std::move(plan), error] { collect(generation, plan, error); },
                                  Qt::QueuedConnection);
    });
    poll_.start();
    return true;
}

void SearchRunner::cancel()
{
    if (progress_)
        progress_->cancelled = true;
}

void SearchRunner::stopAndWait()
{
    cancel();
    poll_.stop();
    // The worker holds a bare pointer to the progress, so it is joined before the progress is
    // freed.
    if (worker_.joinable())
        worker_.join();
    progress_.reset();
}

void SearchRunner::reportProgress()
{
    if (progress_)
        emit progressed(progress_->done.load(), progress_->total.load());
}

void SearchRunner::collect(quint64 generation, const TagPlan& plan, const QString& error)
{
    if (!progress_ || generation != generation_)
        return; // stopped: nobody waits for this plan
    reportProgress();
    // Read before stopAndWait(), which sets this flag itself and then frees it.
    const bool cancelled = progress_->cancelled.load();
    // Joins before finished() is emitted, so running() is already false and a receiver can start
    // the next search from its slot.
    stopAndWait();
    TagPlan handed = plan;
    if (cancelled) {
        handed.clearGroups();
        handed.cancelled = true;
    }
    emit finished(handed, error);
}

} // namespace fotarium
