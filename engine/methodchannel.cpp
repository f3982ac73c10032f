/*
 * Turns method calls into byte messages and back. An outgoing call is encoded, sent through the
 * messenger and awaited as a coroutine, and the reply bytes are decoded into a result. An incoming
 * message is decoded, passed to the handler and answered through a MethodReply, which encodes the
 * envelope. Empty bytes mean not-implemented in both directions.
 */
#include "engine/methodchannel.h"

#include <coroutine>

namespace baylo::engine {

namespace {

// Suspends the caller until the messenger hands back the reply bytes.
struct ReplyAwaiter {
    BinaryMessenger* messenger;
    QString channel;
    QByteArray message;
    QByteArray reply;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        // The callback writes into this awaiter, a local of the suspended invokeMethod, so that
        // coroutine frame must still exist when the reply comes. Replies are queued, so resume
        // cannot run inside await_suspend.
        messenger->send(channel, message, [this, caller](const QByteArray& bytes) {
            // Stored first: resume runs await_resume at once and may finish the coroutine, taking
            // this awaiter with it.
            reply = bytes;
            caller.resume();
        });
    }
    QByteArray await_resume() { return std::move(reply); }
};

QString missing(const QString& method, const QString& channel)
{
    return QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel);
}

} // namespace

void MethodReply::success(const QCborValue& value) const
{
    if (m_reply)
        m_reply(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodReply::error(const QString& code, const QString& message, const QCborValue& details) const
{
    if (m_reply)
        m_reply(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodReply::notImplemented() const
{
    // The same empty bytes the messenger sends for a channel without a handler, so the caller sees
    // both cases alike.
    if (m_reply)
        m_reply(QByteArray());
}

void MethodReply::send(const MethodResult& result) const
{
    if (m_reply)
        m_reply(StandardMethodCodec::encodeResult(result));
}

MethodChannel::MethodChannel(QString name, BinaryMessenger* messenger)
    : m_name(std::move(name))
    , m_messenger(messenger)
{
}

// `method` is needed again after the suspension, hence by value; m_name is read through `this`, so
// the channel must outlive the call.
QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, QCborValue arguments) const
{
    if (!m_messenger)
        co_return MethodResult::notImplemented(missing(method, m_name));
    ReplyAwaiter awaiter{m_messenger, m_name, StandardMethodCodec::encodeMethodCall({method, arguments}), {}};
    const QByteArray bytes = co_await awaiter;
    // Tested before decoding, or a missing handler would be treated as an envelope to decode.
    if (bytes.isEmpty())
        co_return MethodResult::notImplemented(missing(method, m_name));
    auto decoded = StandardMethodCodec::decodeEnvelope(bytes);
    if (!decoded)
        co_return MethodResult::error(QStringLiteral("BAD_REPLY"),
                                      QStringLiteral("Unreadable reply to %1 on channel %2").arg(method, m_name));
    co_return *decoded;
}

void MethodChannel::setMethodCallHandler(CallHandler handler) const
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    // The lambda holds the handler but not this channel object, so the registration outlasts it
    // until replaced or removed.
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray& message, BinaryMessenger::Reply reply) {
            const MethodReply answer(std::move(reply));
            const auto call = StandardMethodCodec::decodeMethodCall(message);
            if (!call) {
                answer.error(QStringLiteral("BAD_CALL"), QStringLiteral("Unreadable method call"));
                return;
            }
            handler(*call, answer);
        });
}

} // namespace baylo::engine
