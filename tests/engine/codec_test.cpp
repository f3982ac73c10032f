/*
 * Checks the byte format that method channels use, by encoding calls and results and decoding them
 * again. Calls and reply envelopes have separate decoders, and both give an empty optional for
 * input they cannot accept. The tests cover equality after a round trip, number types that must
 * survive it, and malformed input, including one form passed to the other's decoder.
 */
#include "engine/codec.h"

#include <QCborArray>
#include <QCborMap>
#include <gtest/gtest.h>

using baylo::engine::MethodCall;
using baylo::engine::MethodResult;
using baylo::engine::StandardMethodCodec;

namespace {

// Pairs a real with a whole value, -2.0, with the integer 0, so an encoding that merges the two
// number types is caught.
QCborMap statusReply()
{
    QCborMap map;
    map.insert(QStringLiteral("visible"), true);
    map.insert(QStringLiteral("length"), -2.0);
    map.insert(QStringLiteral("hasImage"), false);
    map.insert(QStringLiteral("count"), 0);
    return map;
}

} // namespace

TEST(Codec, MethodCallsRoundTrip)
{
    // Covers a null argument, a nested map, and a non-ASCII method name with a mixed array.
    const MethodCall calls[] = {
        {QStringLiteral("ensureVisible"), QCborValue(QCborValue::Null)},
        {QStringLiteral("showAnchoredWindow"), QCborValue(statusReply())},
        {QStringLiteral("µ ✓"), QCborValue(QCborArray{1, 2.5, QStringLiteral("x"), false})},
    };
    for (const MethodCall& call : calls) {
        const auto decoded = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
        // ASSERT rather than EXPECT, since the next line dereferences the optional.
        ASSERT_TRUE(decoded) << call.method.toStdString();
        EXPECT_EQ(*decoded, call) << call.method.toStdString();
    }
}

TEST(Codec, SuccessKeepsRealsAndIntegersApart)
{
    const auto decoded =
        StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(QCborValue(statusReply())));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->kind, MethodResult::Kind::Success);
    const QCborMap map = decoded->value.toMap();
    EXPECT_EQ(map, statusReply());
    EXPECT_TRUE(map.value(QStringLiteral("length")).isDouble());
    EXPECT_EQ(map.value(QStringLiteral("length")).toDouble(), -2.0);
    EXPECT_TRUE(map.value(QStringLiteral("count")).isInteger());
    EXPECT_TRUE(map.value(QStringLiteral("visible")).isTrue());
    EXPECT_TRUE(map.value(QStringLiteral("hasImage")).isFalse());
}

TEST(Codec, EveryResultKindRoundTrips)
{
    const MethodResult results[] = {
        MethodResult::success(),
        MethodResult::success(QCborValue(statusReply())),
        MethodResult::error(QStringLiteral("NO_APP_DELEGATE"), QStringLiteral("Baylo app delegate is unavailable")),
        MethodResult::error(QStringLiteral("E"), QString(), QCborValue(statusReply())),
        MethodResult::notImplemented(),
    };
    for (const MethodResult& r : results) {
        const auto decoded = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeResult(r));
        ASSERT_TRUE(decoded) << r.toString().toStdString();
        EXPECT_EQ(*decoded, r) << r.toString().toStdString();
    }
    // NotImplemented travels as zero bytes, and the loop above shows that decodeEnvelope reads
    // them back as that kind. An empty reply is therefore an answer, not a decoding failure.
    EXPECT_TRUE(StandardMethodCodec::encodeResult(MethodResult::notImplemented()).isEmpty());
    const auto error = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope(
        QStringLiteral("C"), QStringLiteral("M"), QCborValue(QCborValue::Null)));
    ASSERT_TRUE(error);
    // Explicit null details must come back as null, not as undefined, which is what a default
    // QCborValue holds.
    EXPECT_TRUE(error->details.isNull());
}

TEST(Codec, RejectsWhatIsNoEnvelopeOrCall)
{
    const QByteArray success = StandardMethodCodec::encodeSuccessEnvelope(QCborValue(1));
    // The first entry gives its length, 9 (two bytes plus the seven of "garbage"), because it
    // contains a zero byte where a plain C string would end. The others are well-formed CBOR at
    // the start, so their rejection depends on the envelope's shape: one item for success, three
    // for an error, and nothing after the end.
    const QByteArray bad[] = {
        QByteArray("\xff\x00garbage", 9),
        success + QByteArray("\x01"),                                 // trailing bytes
        QCborValue(QCborArray{1, 2}).toCbor(),                        // neither one nor three items
        QCborValue(QCborArray{1, QStringLiteral("m"), 3}).toCbor(),   // error code that is not text
        QCborValue(QCborMap{{QStringLiteral("method"), 1}}).toCbor(), // a call, not a reply
    };
    for (const QByteArray& bytes : bad)
        EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(bytes)) << bytes.toHex().toStdString();

    // Unlike an empty reply, an empty call has no meaning and is refused. So are a map with
    // arguments but no method, and a success envelope.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(QByteArray()));
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(QCborValue(QCborMap{{QStringLiteral("args"), 1}}).toCbor()));
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(success));
}
