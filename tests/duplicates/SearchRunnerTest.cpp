/*
 * Checks how SearchRunner starts a search, hands back its plan, and deals with cancelling, failure
 * and stopping. The plan arrives by the finished signal, so the tests run an event loop through
 * waitForPlan() after starting. searchUntilCancelled() stands for a long search, as it ends only
 * once its progress is cancelled.
 */
#include "duplicates/SearchRunner.h"
#include "core/Error.h"

#include <QCoreApplication>

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace fotarium {
namespace {

struct Outcome {
    bool came = false;
    TagPlan plan;
    QString error;
};

// Waits, on this thread's event loop, for the runner's plan.
Outcome waitForPlan(SearchRunner& runner)
{
    Outcome outcome;
    QEventLoop loop;
    // With the loop as context, the connection ends with it, so a later signal cannot reach the
    // local outcome.
    QObject::connect(&runner, &SearchRunner::finished, &loop, [&](const TagPlan& plan, const QString& error) {
        outcome = {true, plan, error};
        loop.quit();
    });
    // After ten seconds the wait gives up and came stays false, so a lost signal fails the test
    // and does not hang it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return outcome;
}

// A search that would plan one tag, once it is let go or cancelled.
TagPlan searchUntilCancelled(WorkProgress& progress)
{
    progress.total = 1;
    while (!progress.cancelled)
        std::this_thread::yield();
    // Two records in one group, not marked as cancelled: an empty, cancelled plan can then only be
    // the runner's doing.
    TagPlan plan;
    plan.records = {{1, {}, {}, {}}, {2, {}, {}, {}}};
    plan.groupStart = {0};
    return plan;
}

TEST(SearchRunner, HandsThePlanBackOnItsOwnThread)
{
    SearchRunner runner;
    ASSERT_TRUE(runner.start([](WorkProgress&) {
        TagPlan plan;
        plan.groupsFound = 3;
        return plan;
    }));
    const Outcome outcome = waitForPlan(runner);
    ASSERT_TRUE(outcome.came);
    EXPECT_EQ(outcome.plan.groupsFound, 3);
    EXPECT_FALSE(outcome.plan.cancelled);
    EXPECT_FALSE(runner.running());
}

TEST(SearchRunner, CancelHandsBackAnEmptyPlan)
{
    SearchRunner runner;
    ASSERT_TRUE(runner.start(searchUntilCancelled));
    EXPECT_FALSE(runner.start(searchUntilCancelled)); // one at a time
    // Fires inside waitForPlan()'s loop, when the search is already under way.
    QTimer::singleShot(50, &runner, [&] { runner.cancel(); });
    const Outcome outcome = waitForPlan(runner);
    ASSERT_TRUE(outcome.came);
    EXPECT_TRUE(outcome.plan.cancelled);
    EXPECT_EQ(outcome.plan.groupCount(), 0u);
}

TEST(SearchRunner, AFailureComesBackAsACancelledPlanWithItsMessage)
{
    SearchRunner runner;
    runner.start([](WorkProgress&) -> TagPlan { throw Error(QStringLiteral("disk on fire")); });
    const Outcome outcome = waitForPlan(runner);
    EXPECT_TRUE(outcome.plan.cancelled);
    EXPECT_EQ(outcome.error, QStringLiteral("disk on fire"));
}

TEST(SearchRunner, StoppingJoinsTheWorkersAndDropsThePlan)
{
    bool came = false;
    {
        SearchRunner runner;
        QObject::connect(&runner, &SearchRunner::finished, [&] { came = true; });
        runner.start(searchUntilCancelled);
        runner.stopAndWait();
        EXPECT_FALSE(runner.running());
        // Delivers whatever is still queued, so that a plan sent late would set came.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(came);
}

} // namespace
} // namespace fotarium
