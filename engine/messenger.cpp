#include "engine/messenger.h"

#include <QPointer>

#include <memory>

namespace baylo::engine {

namespace {

// Answers the sender exactly once, queued; if every copy of the reply is dropped unanswered, the
// sender still hears back (with empty bytes) instead of waiting for ever.
class PendingReply {
public:
    PendingReply(BinaryMessenger* messenger, BinaryMessenger::Reply onReply)
        : m_messenger(messenger)
        , m_onReply(std::move(onReply))
    {
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() { answer({}); }

    void answer(const QByteArray& bytes)
    {
        if (m_done)
            return;
        m_done = true;
        if (!m_onReply || !m_messenger)
            return;
        QMetaObject::invokeMethod(
            m_messenger, [onReply = std::move(m_onReply), bytes] { onReply(bytes); }, Qt::QueuedConnection);
    }

private:
    QPointer<BinaryMessenger> m_messenger;
    BinaryMessenger::Reply m_onReply;
    bool m_done = false;
};

} // namespace

void BinaryMessenger::send(const QString& channel, const QByteArray& message, Reply onReply)
{
    QMetaObject::invokeMethod(
        this, [this, channel, message, onReply = std::move(onReply)] { deliver(channel, message, onReply); },
        Qt::QueuedConnection);
}

void BinaryMessenger::setMessageHandler(const QString& channel, Handler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void BinaryMessenger::deliver(const QString& channel, const QByteArray& message, Reply onReply)
{
    auto pending = std::make_shared<PendingReply>(this, std::move(onReply));
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        return; // `pending` answers with empty bytes as it goes
    // A copy, so that a handler replacing itself while it runs stays alive until it returns.
    const Handler handler = *it;
    handler(message, [pending](const QByteArray& reply) { pending->answer(reply); });
}

} // namespace baylo::engine
