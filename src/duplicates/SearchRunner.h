// Runs one search for duplicates off the window's thread and hands its plan
// back on the thread that owns the runner. Progress (files read of files to
// read) is polled from the workers' counters, so the workers never wait for
// the window.
#pragma once

#include "core/ParallelWork.h"
#include "duplicates/TagPlan.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

namespace fotarium {

class SearchRunner : public QObject {
    Q_OBJECT

public:
    using Search = std::function<TagPlan(WorkProgress& progress)>;

    explicit SearchRunner(QObject* parent = nullptr);
    // Cancels a running search and waits for its workers.
    ~SearchRunner() override;

    // Starts the search on a thread of its own; false, starting nothing, while
    // one runs.
    bool start(Search search);
    bool running() const { return worker_.joinable(); }
    // Asks the workers to stop; the plan then comes back cancelled.
    void cancel();
    // Cancels and waits; no finished() follows.
    void stopAndWait();

signals:
    void progressed(qint64 done, qint64 total);
    // The search ended (cancelled or not); the plan is applied by the receiver.
    // A search that threw hands back a cancelled plan and its message.
    void finished(const fotarium::TagPlan& plan, const QString& error);

private:
    void reportProgress();
    void collect(quint64 generation, const TagPlan& plan, const QString& error);

    std::unique_ptr<WorkProgress> progress_;
    std::thread worker_;
    quint64 generation_ = 0; // which start() a plan that comes back belongs to
    QTimer poll_;
};

} // namespace fotarium
