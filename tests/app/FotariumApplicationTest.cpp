#include "app/ExceptionLog.h"
#include "app/FotariumApplication.h"
#include "support/TempDir.h"
#include "core/Error.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fotarium;

namespace {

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
        ++handled;
        fail();
        return true;
    }
};

class ApplicationErrors : public ::testing::Test {
protected:
    ApplicationErrors()
    {
        app->setErrorHandler([this](const std::exception_ptr& error) { received.push_back(error); });
    }
    ~ApplicationErrors() override { app->setErrorHandler({}); }

    void send(QObject& target)
    {
        QEvent event(throwingEvent);
        QCoreApplication::sendEvent(&target, &event);
    }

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

    target.fail = [] { throw 42; };
    send(target);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(errorMessage(received[2]), "Unknown exception");
}

TEST_F(ApplicationErrors, ErrorsFromTheEventLoopAndFromSlotsArriveToo)
{
    Failing target;
    QCoreApplication::postEvent(&target, new QEvent(throwingEvent));
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(received.size(), 1u);

    QPushButton button("Add");
    QObject::connect(&button, &QPushButton::clicked, [] { throw Error("Error adding files, they may already exist."); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(errorMessage(received[1]), "Error adding files, they may already exist.");
    EXPECT_FALSE(button.isDown()); // the click itself was finished off
}

TEST_F(ApplicationErrors, WithoutAHandlerTheErrorGoesToStandardError)
{
    app->setErrorHandler({});
    Failing target;
    ::testing::internal::CaptureStderr();
    send(target);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fotarium: Handler failed\n");

    app->setErrorHandler([](const std::exception_ptr&) { throw Error("Handler broke"); });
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
    app->setErrorHandler([&](const std::exception_ptr& error) { logException(log, error, dialogs); });
    Failing target;
    send(target);
    EXPECT_EQ(dialogs.texts("error"), QStringList{"Handler failed."});
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray line = file.readAll();
    EXPECT_TRUE(line.endsWith(":Handler failed\r\n")) << line.toStdString();
    EXPECT_EQ(line.count("\r\n"), 1);
}
