#pragma once

#include "engine/codec.h"
#include "engine/messenger.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

namespace baylo::engine {

// Where the app library asks the host to show its status item.
inline const QString kStatusItemChannel = QStringLiteral("baylo/status_item");
// Where the host tells the app library what another Baylo of this user (a command in a terminal) does:
// "operationStarted", "operationEnded" with {"changed": bool}.
inline const QString kOutsideChangesChannel = QStringLiteral("baylo/outside_changes");
// The status menu's Undo and Redo, from the host to the app library ("undo", "redo").
inline const QString kHistoryChannel = QStringLiteral("baylo/history");

// The answer to one incoming call. Copies share the one answer; only the first counts.
class MethodReply {
public:
    explicit MethodReply(BinaryMessenger::Reply reply)
        : m_reply(std::move(reply))
    {
    }

    void success(const QCborValue& value = QCborValue(QCborValue::Null)) const;
    void error(const QString& code, const QString& message,
               const QCborValue& details = QCborValue(QCborValue::Null)) const;
    void notImplemented() const;
    void send(const MethodResult& result) const;

private:
    BinaryMessenger::Reply m_reply;
};

// A named channel of method calls over a messenger, encoded with the standard method codec.
class MethodChannel {
public:
    using CallHandler = std::function<void(const MethodCall& call, const MethodReply& reply)>;

    MethodChannel(QString name, BinaryMessenger* messenger);

    [[nodiscard]] const QString& name() const { return m_name; }

    // Never fails outwards: a missing handler or messenger comes back as not-implemented, an
    // unreadable reply as an error result.
    [[nodiscard]] QCoro::Task<MethodResult> invokeMethod(QString method,
                                                         QCborValue arguments = QCborValue(QCborValue::Null)) const;

    // An empty handler removes it.
    void setMethodCallHandler(CallHandler handler) const;

private:
    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
};

} // namespace baylo::engine
