/*
 * Drives method calls through a live engine's messenger and checks what the caller gets back. An
 * invocation is encoded, queued to the handler set for that channel name, and answered with bytes
 * that become a MethodResult. Silence, a missing handler or a null messenger ends as
 * NotImplemented, while bytes that cannot be decoded end as an Error with a code. The last two
 * tests cover the engine's plugin registry and the Services singleton, whose messenger follows the
 * engine's lifetime.
 */
#include "engine/engine.h"
#include "engine/methodchannel.h"
#include "engine/services.h"
#include "tests/support/async.h"

#include <QCborMap>
#include <gtest/gtest.h>

using namespace baylo::engine;
using baylo::test::await;

namespace {

const QString kChannel = QStringLiteral("baylo/status_item");

} // namespace

TEST(Channel, WithoutHandlerTheCallerSeesAMissingMethod)
{
    Engine engine;
    const MethodChannel channel(kChannel, engine.messenger());
    const MethodResult r = await(channel.invokeMethod(QStringLiteral("ensureVisible")));
    EXPECT_EQ(r.kind, MethodResult::Kind::NotImplemented);
    EXPECT_TRUE(r.message.contains(QStringLiteral("ensureVisible")));
    EXPECT_TRUE(r.message.contains(kChannel));

    // A channel without a messenger still gives a task that completes, so callers need no null
    // check of their own.
    const MethodChannel detached(kChannel, nullptr);
    EXPECT_EQ(await(detached.invokeMethod(QStringLiteral("x"))).kind, MethodResult::Kind::NotImplemented);
}

TEST(Channel, CallerGetsWhatTheHandlerAnswers)
{
    Engine engine;
    const MethodChannel channel(kChannel, engine.messenger());
    QCborMap map;
    map.insert(QStringLiteral("visible"), true);
    map.insert(QStringLiteral("length"), -2.0);
    const MethodResult answers[] = {
        MethodResult::success(QCborValue(map)),
        MethodResult::success(),
        MethodResult::error(QStringLiteral("NO_APP_DELEGATE"), QStringLiteral("Baylo app delegate is unavailable")),
        MethodResult::notImplemented(),
    };
    for (const MethodResult& answer : answers) {
        // The handler holds seen and answer by reference, so the await below has to finish before
        // this pass of the loop ends. Setting the handler again on the next pass replaces it.
        MethodCall seen;
        channel.setMethodCallHandler([&](const MethodCall& call, const MethodReply& reply) {
            seen = call;
            reply.send(answer);
        });
        const MethodResult r = await(channel.invokeMethod(QStringLiteral("ensureVisible"), QCborValue(7)));
        EXPECT_EQ(seen.method, QStringLiteral("ensureVisible"));
        EXPECT_EQ(seen.arguments, QCborValue(7));
        EXPECT_EQ(r.kind, answer.kind);
        if (answer.kind != MethodResult::Kind::NotImplemented) { // the caller adds its own wording there
            EXPECT_EQ(r, answer);
        }
    }
}

TEST(Channel, DeliveryIsQueuedNeverInsideTheCall)
{
    Engine engine;
    const MethodChannel channel(kChannel, engine.messenger());
    int handled = 0;
    channel.setMethodCallHandler([&](const MethodCall&, const MethodReply& reply) {
        ++handled;
        // Replies with the count after the increment, so a value of 1 at the caller also shows
        // that the handler ran once.
        reply.success(QCborValue(handled));
    });
    auto task = channel.invokeMethod(QStringLiteral("ensureVisible"));
    // The task exists but the handler has not run: code after invokeMethod can still finish its
    // own setup before the handler's side effects begin.
    EXPECT_EQ(handled, 0);
    const MethodResult r = await(std::move(task));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(r.value, QCborValue(1));
}

TEST(Channel, OnlyTheFirstReplyCountsAndADroppedReplyStillAnswers)
{
    Engine engine;
    const MethodChannel channel(kChannel, engine.messenger());
    // The whole result is compared with success(1), so a late error that leaked into the kind,
    // code or message would show up.
    channel.setMethodCallHandler([](const MethodCall&, const MethodReply& reply) {
        reply.success(QCborValue(1));
        reply.error(QStringLiteral("LATE"), QStringLiteral("second answer"));
    });
    EXPECT_EQ(await(channel.invokeMethod(QStringLiteral("a"))), MethodResult::success(QCborValue(1)));

    // Returning without a reply must not leave the caller waiting; the dropped reply comes back as
    // NotImplemented.
    channel.setMethodCallHandler([](const MethodCall&, const MethodReply&) {});
    EXPECT_EQ(await(channel.invokeMethod(QStringLiteral("a"))).kind, MethodResult::Kind::NotImplemented);

    // A reply kept and answered later, after the handler returned.
    std::optional<MethodReply> kept;
    channel.setMethodCallHandler([&](const MethodCall&, const MethodReply& reply) { kept = reply; });
    auto task = channel.invokeMethod(QStringLiteral("later"));
    // The timer dereferences kept, so the queued call has to reach the handler within these 20 ms.
    // Holding the copy is what stops the reply from counting as dropped when the handler returns.
    QTimer::singleShot(20, [&] { kept->success(QCborValue(QStringLiteral("done"))); });
    EXPECT_EQ(await(std::move(task)).value, QCborValue(QStringLiteral("done")));
}

TEST(Channel, UnreadableBytesAreAnErrorNotACrash)
{
    Engine engine;
    // Set on the messenger itself, below MethodChannel, so that the reply can be bytes the codec
    // would not produce.
    engine.messenger()->setMessageHandler(
        kChannel, [](const QByteArray&, BinaryMessenger::Reply reply) { reply(QByteArray("\x9f\xff\xff", 3)); });
    const MethodChannel channel(kChannel, engine.messenger());
    const MethodResult r = await(channel.invokeMethod(QStringLiteral("ensureVisible")));
    EXPECT_EQ(r.kind, MethodResult::Kind::Error);
    EXPECT_EQ(r.code, QStringLiteral("BAD_REPLY"));

    // And a call the handler cannot read gets an error reply.
    channel.setMethodCallHandler([](const MethodCall&, const MethodReply& reply) { reply.success(); });
    QByteArray answer;
    bool answered = false;
    // Sent raw because invokeMethod would encode a proper call. The separate flag is needed
    // because empty bytes are themselves a valid answer, meaning NotImplemented.
    engine.messenger()->send(kChannel, QByteArray("junk"), [&](const QByteArray& bytes) {
        answer = bytes;
        answered = true;
    });
    baylo::test::spin(std::chrono::milliseconds(20));
    ASSERT_TRUE(answered);
    const auto decoded = StandardMethodCodec::decodeEnvelope(answer);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->code, QStringLiteral("BAD_CALL"));
}

TEST(PluginRegistry, OneRegistrarPerNameInTheOrderAsked)
{
    Engine engine;
    PluginRegistry& registry = engine.registry();
    // Held by reference while another registrar is added, so the address check below also requires
    // that growth of the registry does not move existing registrars.
    PluginRegistrar& first = registry.registrarForPlugin(QStringLiteral("b"));
    (void)registry.registrarForPlugin(QStringLiteral("a"));
    EXPECT_EQ(&registry.registrarForPlugin(QStringLiteral("b")), &first);
    EXPECT_EQ(first.name(), QStringLiteral("b"));
    EXPECT_EQ(first.messenger(), engine.messenger());
    // Asked for as b, a, b: the list keeps first-request order, not alphabetical order, and the
    // repeat adds no second entry.
    EXPECT_EQ(registry.registeredPlugins(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(registry.hasPlugin(QStringLiteral("a")));
    EXPECT_FALSE(registry.hasPlugin(QStringLiteral("c")));
}

TEST(Services, TheEngineIsReachableWhileItLives)
{
    {
        Engine engine;
        EXPECT_EQ(Services::instance().messenger(), engine.messenger());
    }
    // The engine's destructor must clear the pointer, or the singleton would hand out a dangling
    // messenger.
    EXPECT_EQ(Services::instance().messenger(), nullptr);
}
