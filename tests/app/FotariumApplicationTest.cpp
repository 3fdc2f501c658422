/*
 * Checks that an exception thrown in an event handler, a slot or a guarded connection reaches the
 * installed error handler and does not unwind into the code that set it off. ApplicationErrors
 * installs a handler that collects the errors, and send() delivers an event on which Failing
 * throws. The last test fires signals directly, so there only connectGuarded() stands between the
 * throw and the test. The error handler is shared by the whole process, so it is cleared after
 * each test.
 */
#include "app/ExceptionLog.h"
#include "app/FotariumApplication.h"
#include "support/TempDir.h"
#include "core/Error.h"
#include "core/GuardedConnect.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

using namespace fotarium;

namespace {

// A type reserved at run time cannot clash with Qt's own events, which Failing passes on to
// QObject.
const QEvent::Type throwingEvent = QEvent::Type(QEvent::registerEventType());

// An object whose handler fails, as a command does when it throws.
class Failing : public QObject {
public:
    int handled = 0;
    std::function<void()> fail = [] { throw Error("Handler failed"); };

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != throwingEvent)
            return QObject::event(event);
        // Counted before the throw, so the count shows that the handler ran even though it never
        // returned.
        ++handled;
        fail();
        return true;
    }
};

class ApplicationErrors : public ::testing::Test {
protected:
    ApplicationErrors()
    {
        setErrorHandler([this](const std::exception_ptr& error) { received.push_back(error); });
    }
    // The installed handler captures this, so it must not outlive the fixture.
    ~ApplicationErrors() override { setErrorHandler({}); }

    void send(QObject& target)
    {
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack.
        QEvent event(throwingEvent);
        QCoreApplication::sendEvent(&target, &event);
    }

    // Null when the test main created another kind of application object; the first test asserts
    // that it did not.
    FotariumApplication* app = qobject_cast<FotariumApplication*>(QCoreApplication::instance());
    std::vector<std::exception_ptr> received;
};

} // namespace

TEST_F(ApplicationErrors, HandlerGetsWhatAnEventHandlerThrewAndTheProgramGoesOn)
{
    ASSERT_NE(app, nullptr);
    Failing target;
    send(target);
    send(target);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(errorMessage(received[0]), "Handler failed");
    EXPECT_EQ(target.handled, 2);

    // An int carries no message, so this shows that the handler also receives what is not a
    // std::exception.
    target.fail = [] { throw 42; };
    send(target);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(errorMessage(received[2]), "Unknown exception");
}

TEST_F(ApplicationErrors, ErrorsFromTheEventLoopAndFromSlotsArriveToo)
{
    Failing target;
    // Unlike sendEvent(), postEvent() takes ownership and deletes the event after delivery, so it
    // has to come from the heap.
    QCoreApplication::postEvent(&target, new QEvent(throwingEvent));
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(received.size(), 1u);

    QPushButton button("Add");
    // Connected without the guard on purpose: the error leaves the slot and unwinds through the
    // button's own mouse handling before it is caught.
    QObject::connect(&button, &QPushButton::clicked, [] { throw Error("Error adding files, they may already exist."); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(errorMessage(received[1]), "Error adding files, they may already exist.");
    EXPECT_FALSE(button.isDown()); // the click itself was finished off
}

TEST_F(ApplicationErrors, WithoutAHandlerTheErrorGoesToStandardError)
{
    setErrorHandler({});
    Failing target;
    ::testing::internal::CaptureStderr();
    send(target);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fotarium: Handler failed\n");

    // When the handler itself throws, both errors are printed, the original first, so neither is
    // lost.
    setErrorHandler([](const std::exception_ptr&) { throw Error("Handler broke"); });
    ::testing::internal::CaptureStderr();
    send(target);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fotarium: Handler failed\nfotarium: Handler broke\n");
    EXPECT_EQ(target.handled, 2);
}

TEST_F(ApplicationErrors, LogExceptionAsTheHandlerLogsAndShows)
{
    test::TempDir dir;
    const QString log = dir.path() + "fotarium.Log";
    ScriptedDialogs dialogs;
    setErrorHandler([&](const std::exception_ptr& error) { logException(log, error, dialogs); });
    Failing target;
    send(target);
    EXPECT_EQ(dialogs.texts("error"), QStringList{"Handler failed."});
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray line = file.readAll();
    // No time is passed to logException() here, so only the end of the line can be compared.
    EXPECT_TRUE(line.endsWith(":Handler failed\r\n")) << line.toStdString();
    EXPECT_EQ(line.count("\r\n"), 1);
}

// A handler connected through the guard: its error reaches the log and the
// box, and never unwinds into the code that emitted the signal.
TEST(GuardedConnections, AThrowingHandlerReachesTheLogAndNotTheSender)
{
    test::TempDir dir;
    const QString log = dir.path() + "fotarium.Log";
    ScriptedDialogs dialogs;
    setErrorHandler([&](const std::exception_ptr& error) { logException(log, error, dialogs); });

    struct Receiver : QObject {
        int calls = 0;
        void handler()
        {
            ++calls;
            throw Error("Handler failed");
        }
    };
    // Each sender fires its signal directly, outside notify(): an error that
    // escaped the connection would reach this test.
    struct Case {
        const char* sender;
        std::function<void(Receiver&)> connectAndFire;
    };
    const Case cases[] = {
        {"button",
         [](Receiver& receiver) {
             QPushButton button("Add");
             // clicked carries a bool that handler() does not take, so the guard has to drop it;
             // the function object case below accepts it.
             connectGuarded(&button, &QAbstractButton::clicked, &receiver, &Receiver::handler);
             button.click();
         }},
        {"action",
         [](Receiver& receiver) {
             QAction action("Fwd");
             connectGuarded(&action, &QAction::triggered, &receiver, &Receiver::handler);
             action.trigger();
         }},
        {"timer",
         [](Receiver& receiver) {
             QTimer timer;
             connectGuarded(&timer, &QTimer::timeout, &receiver, &Receiver::handler);
             // Starting the timer gives it an id, and 60,000 ms keeps it from firing by itself
             // during the test. The tick is then made by hand with that id, as QTimer emits
             // timeout only for its own.
             timer.start(60000);
             QTimerEvent tick(timer.timerId());
             static_cast<QObject&>(timer).event(&tick);
         }},
        {"function object",
         [](Receiver& receiver) {
             QPushButton button("Del Tag");
             connectGuarded(&button, &QAbstractButton::clicked, &receiver,
                            [&receiver](bool) { receiver.handler(); });
             button.click();
         }},
    };
    for (const Case& c : cases) {
        // The recorded boxes are cleared for each case but the log is not, so the log ends with
        // four lines, one per case.
        dialogs.calls.clear();
        Receiver receiver;
        EXPECT_NO_THROW(c.connectAndFire(receiver)) << c.sender;
        EXPECT_EQ(receiver.calls, 1) << c.sender;
        EXPECT_EQ(dialogs.texts("error"), QStringList{"Handler failed."}) << c.sender;
    }
    // The handler refers to this test's locals, so it is removed before the assertion below, which
    // can return early.
    setErrorHandler({});
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count(":Handler failed\r\n"), 4);
}
