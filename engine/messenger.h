#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace baylo::engine {

// Carries byte messages between the app library and the host over named channels. Every delivery,
// of a message to its handler and of a reply to its sender, is queued on the event loop: a send
// never runs the other side inside the caller.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    // Receives the reply; empty bytes mean the channel had no handler or the handler did not answer.
    using Reply = std::function<void(const QByteArray& reply)>;
    // Must answer through `reply` at most once; a handler that drops it answers with empty bytes.
    using Handler = std::function<void(const QByteArray& message, Reply reply)>;

    using QObject::QObject;

    void send(const QString& channel, const QByteArray& message, Reply onReply = {});
    // An empty handler removes the channel's handler.
    void setMessageHandler(const QString& channel, Handler handler);
    [[nodiscard]] bool hasHandler(const QString& channel) const { return m_handlers.contains(channel); }

private:
    void deliver(const QString& channel, const QByteArray& message, Reply onReply);

    QHash<QString, Handler> m_handlers;
};

} // namespace baylo::engine
