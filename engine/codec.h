#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <optional>

namespace baylo::engine {

// A call on a method channel: a method name and its arguments (null when there are none).
struct MethodCall {
    QString method;
    QCborValue arguments{QCborValue::Null};

    bool operator==(const MethodCall&) const = default;
};

// One of the three answers a method call can get.
struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    QCborValue value{QCborValue::Null};   // Success
    QString code;                         // Error
    QString message;                      // Error
    QCborValue details{QCborValue::Null}; // Error

    [[nodiscard]] static MethodResult success(QCborValue value = QCborValue(QCborValue::Null));
    [[nodiscard]] static MethodResult error(QString code, QString message,
                                            QCborValue details = QCborValue(QCborValue::Null));
    [[nodiscard]] static MethodResult notImplemented(QString why = {});

    [[nodiscard]] bool isSuccess() const { return kind == Kind::Success; }
    // A readable form for developer output.
    [[nodiscard]] QString toString() const;

    bool operator==(const MethodResult&) const = default;
};

// The standard method encoding shared by both ends of every channel (CBOR). A call is a map
// {"method", "args"}; a success is [value]; an error is [code, message, details]; not-implemented is
// the empty message, which is also what a channel without a handler answers.
class StandardMethodCodec {
public:
    [[nodiscard]] static QByteArray encodeMethodCall(const MethodCall& call);
    [[nodiscard]] static std::optional<MethodCall> decodeMethodCall(const QByteArray& bytes);

    [[nodiscard]] static QByteArray encodeSuccessEnvelope(const QCborValue& value);
    [[nodiscard]] static QByteArray encodeErrorEnvelope(const QString& code, const QString& message,
                                                        const QCborValue& details);
    [[nodiscard]] static QByteArray encodeResult(const MethodResult& result);
    // nullopt when the bytes are no envelope at all.
    [[nodiscard]] static std::optional<MethodResult> decodeEnvelope(const QByteArray& bytes);
};

} // namespace baylo::engine
