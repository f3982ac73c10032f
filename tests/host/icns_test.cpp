/*
 * Turns the icon's SVG into ICNS bytes and walks the container by hand: a header, then entries
 * that each hold a type, a big-endian length and a PNG. The walk moves on by the lengths it reads,
 * so each one is checked against the buffer before it is used.
 */
#include "host/icon/icns.h"

#include <QImage>
#include <QMap>
#include <QSet>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

quint32 bigEndianAt(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); }

TEST(Icns, EveryEntryIsAPngOfItsSize)
{
    const QByteArray icns = baylo::icnsFromSvg(QStringLiteral(BAYLO_ICON_SVG));
    ASSERT_GE(icns.size(), 8);
    EXPECT_EQ(icns.left(4), "icns");
    EXPECT_EQ(bigEndianAt(icns, 4), quint32(icns.size()));

    const QMap<QByteArray, int> pixels{{"icp4", 16},  {"icp5", 32},  {"ic11", 32},  {"icp6", 64},
                                       {"ic12", 64},  {"ic07", 128}, {"ic08", 256}, {"ic13", 256},
                                       {"ic09", 512}, {"ic14", 512}, {"ic10", 1024}};
    QSet<QByteArray> seen;
    // The first entry follows the four-byte magic and the four-byte total length.
    qsizetype at = 8;
    while (at < icns.size()) {
        ASSERT_LE(at + 8, icns.size());
        const QByteArray type = icns.mid(at, 4);
        const quint32 length = bigEndianAt(icns, at + 4);
        // The length counts the entry's own eight-byte header. Anything smaller would wrap the
        // unsigned payload size, and zero would keep the walk in place forever.
        ASSERT_GE(length, 8u) << type.constData();
        ASSERT_LE(at + qsizetype(length), icns.size()) << type.constData();
        ASSERT_TRUE(pixels.contains(type)) << type.constData();
        const QImage image = QImage::fromData(icns.mid(at + 8, length - 8), "PNG");
        EXPECT_EQ(image.size(), QSize(pixels[type], pixels[type])) << type.constData();
        // Drawn, not blank: the tile's centre is opaque.
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255) << type.constData();
        seen.insert(type);
        at += length;
    }
    // Each type seen is a key of the table, so equal sizes mean that none is missing.
    EXPECT_EQ(seen.size(), pixels.size());
}

TEST(Icns, UnreadableSvgGivesNothing)
{
    EXPECT_TRUE(baylo::icnsFromSvg(QStringLiteral("/nonexistent/baylo.svg")).isEmpty());
}

} // namespace
