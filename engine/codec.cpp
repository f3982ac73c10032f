/*
 * Converts method calls and their results to and from CBOR bytes. Both decoders read through
 * parseOne and answer nullopt for bytes of the wrong shape. encodeResult picks the envelope by the
 * result's kind, and decodeEnvelope recovers the kind from the shape alone: no bytes, one element
 * or three. The codec keeps no state, so its calls need no order.
 */
#include "engine/codec.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>

namespace baylo::engine {

namespace {

// Used for writing and for reading, so both ends of a channel must agree on these names.
const QString kMethodKey = QStringLiteral("method");
const QString kArgsKey = QStringLiteral("args");

// Exactly one complete CBOR item, nothing trailing.
std::optional<QCborValue> parseOne(const QByteArray& bytes)
{
    QCborStreamReader reader(bytes);
    QCborValue value = QCborValue::fromCbor(reader);
    // The error covers empty, truncated or malformed input. The offset catches extra bytes: a
    // 5-byte item in a 7-byte message is refused.
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

MethodResult MethodResult::success(QCborValue value)
{
    // Starts from the defaults and fills in just the fields of its kind, so the unused ones stay
    // equal when two results are compared.
    MethodResult r;
    r.kind = Kind::Success;
    r.value = std::move(value);
    return r;
}

MethodResult MethodResult::error(QString code, QString message, QCborValue details)
{
    MethodResult r;
    r.kind = Kind::Error;
    r.code = std::move(code);
    r.message = std::move(message);
    r.details = std::move(details);
    return r;
}

// The reason stays on this side: encodeResult writes no bytes for this kind, so a decoded result
// has an empty message.
MethodResult MethodResult::notImplemented(QString why)
{
    MethodResult r;
    r.kind = Kind::NotImplemented;
    r.message = std::move(why);
    return r;
}

QString MethodResult::toString() const
{
    switch (kind) {
    case Kind::Success:
        return value.toDiagnosticNotation(QCborValue::Compact);
    case Kind::Error:
        return QStringLiteral("PlatformException(%1, %2, %3)")
            .arg(code, message, details.toDiagnosticNotation(QCborValue::Compact));
    case Kind::NotImplemented:
        return QStringLiteral("MissingPluginException(%1)").arg(message);
    }
    return {};
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call)
{
    QCborMap map;
    map.insert(kMethodKey, call.method);
    map.insert(kArgsKey, call.arguments);
    return QCborValue(map).toCbor();
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray& bytes)
{
    const auto value = parseOne(bytes);
    if (!value || !value->isMap())
        return std::nullopt;
    const QCborMap map = value->toMap();
    const QCborValue method = map.value(kMethodKey);
    if (!method.isString())
        return std::nullopt;
    // Missing arguments read as null, the same as the explicit null encodeMethodCall writes for a
    // call without any.
    return MethodCall{method.toString(), map.contains(kArgsKey) ? map.value(kArgsKey) : QCborValue(QCborValue::Null)};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const QCborValue& value)
{
    // The wrapping array keeps a list apart from an error: a value of [1, 2, 3] is sent as [[1, 2,
    // 3]], which has size 1.
    return QCborValue(QCborArray{value}).toCbor();
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString& code, const QString& message,
                                                    const QCborValue& details)
{
    return QCborValue(QCborArray{code, message, details}).toCbor();
}

QByteArray StandardMethodCodec::encodeResult(const MethodResult& result)
{
    switch (result.kind) {
    case MethodResult::Kind::Success:
        return encodeSuccessEnvelope(result.value);
    case MethodResult::Kind::Error:
        return encodeErrorEnvelope(result.code, result.message, result.details);
    case MethodResult::Kind::NotImplemented:
        break;
    }
    return {};
}

std::optional<MethodResult> StandardMethodCodec::decodeEnvelope(const QByteArray& bytes)
{
    // Has to come before parseOne, which refuses empty input.
    if (bytes.isEmpty())
        return MethodResult::notImplemented();
    const auto value = parseOne(bytes);
    if (!value || !value->isArray())
        return std::nullopt;
    const QCborArray array = value->toArray();
    if (array.size() == 1)
        return MethodResult::success(array.at(0));
    // Code and message must both be strings, so a null message makes the envelope invalid; the
    // details may be any value.
    if (array.size() == 3 && array.at(0).isString() && array.at(1).isString())
        return MethodResult::error(array.at(0).toString(), array.at(1).toString(), array.at(2));
    return std::nullopt;
}

} // namespace baylo::engine
