/*
 * Sends method calls over the status item channel the way a client does and checks the replies. A
 * call goes through the messenger registered in Services to the window's engine, whose handler
 * acts on the registered application delegate. Tests withdraw the delegate or the tray after
 * set-up, so both must be looked up at call time. Results tell three outcomes apart: success,
 * error and not implemented.
 */
#include "tests/host/hostfixture.h"
#include "tests/support/async.h"
#include "tests/support/statusreply.h"

#include <QCborMap>
#include <QSystemTrayIcon>

using baylo::engine::MethodChannel;
using baylo::engine::MethodResult;
using baylo::test::await;
using baylo::test::HostFixture;

class StatusChannel : public HostFixture {
protected:
    // Builds a channel for each call from the messenger registered at that moment, then waits for
    // the reply, so tests can read the result as a plain return value.
    MethodResult call(const QString& method)
    {
        const MethodChannel channel(baylo::engine::kStatusItemChannel, baylo::engine::Services::instance().messenger());
        return await(channel.invokeMethod(method));
    }
};

TEST_F(StatusChannel, IsOpenOnTheWindowsEngine)
{
    ASSERT_TRUE(window->statusChannel());
    EXPECT_EQ(window->statusChannel()->name(), QStringLiteral("baylo/status_item"));
    EXPECT_EQ(baylo::engine::Services::instance().messenger(), window->engine()->messenger());
    EXPECT_TRUE(window->engine()->messenger()->hasHandler(QStringLiteral("baylo/status_item")));
}

TEST_F(StatusChannel, EnsureVisibleAnswersTheSameTwiceWithOneStatusItem)
{
    const MethodResult first = call(QStringLiteral("ensureVisible"));
    ASSERT_EQ(first.kind, MethodResult::Kind::Success) << first.toString().toStdString();
    EXPECT_EQ(first.value.toMap(), baylo::test::statusItemReply());
    // The length is a whole number, -2.0, and must still arrive as a double rather than as an
    // integer.
    EXPECT_TRUE(first.value.toMap().value(QStringLiteral("length")).isDouble());

    // Hidden in between: the second call shows it again.
    delegate->statusItem()->hide();
    const MethodResult second = call(QStringLiteral("ensureVisible"));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(delegate->statusItem()->isVisible());
    // Tray icons are counted among the delegate's children: a second call that built a new one
    // instead of showing the old would give 2.
    EXPECT_EQ(delegate->findChildren<QSystemTrayIcon*>().size(), 1);
}

TEST_F(StatusChannel, ShowAnchoredWindowShowsItAndAnswersWithNoValue)
{
    // Starting minimised makes the call do two things: show the window and clear the minimised
    // state.
    window->showMinimized();
    const MethodResult r = call(QStringLiteral("showAnchoredWindow"));
    EXPECT_EQ(r, MethodResult::success());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_NE(delegate->statusItem(), nullptr);
    EXPECT_TRUE(delegate->statusItem()->isVisible());
}

TEST_F(StatusChannel, OtherMethodsAreNotImplementedNotErrors)
{
    const MethodResult r = call(QStringLiteral("hideEverything"));
    EXPECT_EQ(r.kind, MethodResult::Kind::NotImplemented);
    // The status item is created on demand, so a null pointer here shows that the unknown method
    // did not reach that step.
    EXPECT_EQ(delegate->statusItem(), nullptr); // nothing was done
}

TEST_F(StatusChannel, WithoutTheAppDelegateEveryCallIsAnError)
{
    baylo::host::setApplicationDelegate(nullptr);
    // Even "other", a name the channel does not know, gets this error, so the delegate is looked
    // for before the method name is judged.
    for (const QString& method :
         {QStringLiteral("ensureVisible"), QStringLiteral("showAnchoredWindow"), QStringLiteral("other")}) {
        const MethodResult r = call(method);
        EXPECT_EQ(r, MethodResult::error(QStringLiteral("NO_APP_DELEGATE"),
                                         QStringLiteral("Baylo app delegate is unavailable")))
            << method.toStdString();
    }
    // A delegate of another kind counts as none.
    QObject foreign;
    baylo::host::setApplicationDelegate(&foreign);
    EXPECT_EQ(call(QStringLiteral("ensureVisible")).code, QStringLiteral("NO_APP_DELEGATE"));
}

TEST_F(StatusChannel, WithoutATrayEnsureVisibleFailsSoTheWindowStays)
{
    baylo::host::overrideStatusItemsAvailable(false);
    const MethodResult r = call(QStringLiteral("ensureVisible"));
    EXPECT_EQ(r.kind, MethodResult::Kind::Error);
    // The code differs from NO_APP_DELEGATE, so a caller can tell a missing tray from a missing
    // delegate.
    EXPECT_EQ(r.code, QStringLiteral("NO_STATUS_ITEM"));
}
