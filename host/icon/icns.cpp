/*
 * Renders one SVG at a series of pixel sizes and packs the PNGs into an Apple icon container in
 * memory. The drawing is parsed once; each rendering is appended to a body as type, length and
 * data. The finished body then gets a header of the same shape.
 */
#include "host/icon/icns.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <array>

namespace baylo {

namespace {

struct Entry {
    const char* type;
    int pixels;
};

// The PNG-carrying entry types; the @2x ones share a pixel size with the next larger plain one.
constexpr std::array<Entry, 10> kEntries{{
    {"icp4", 16},
    {"icp5", 32},
    {"ic11", 32},
    {"icp6", 64},
    {"ic12", 64},
    {"ic07", 128},
    {"ic08", 256},
    {"ic13", 256},
    {"ic09", 512},
    {"ic14", 512},
}};
constexpr Entry kLargest{"ic10", 1024};

void appendBigEndian(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray renderPng(QSvgRenderer& svg, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, which would show wherever the drawing leaves gaps.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

QByteArray icnsFromSvg(const QString& svgPath)
{
    QSvgRenderer svg(svgPath);
    if (!svg.isValid())
        return {};
    QByteArray body;
    const auto add = [&](const Entry& e) {
        const QByteArray png = renderPng(svg, e.pixels);
        body.append(e.type, 4);
        // The length includes the eight bytes of type and length: a PNG of 1000 bytes is entered
        // as 1008, or 00 00 03 f0.
        appendBigEndian(body, quint32(8 + png.size()));
        body.append(png);
    };
    for (const Entry& e : kEntries)
        add(e);
    add(kLargest);

    QByteArray file("icns");
    appendBigEndian(file, quint32(8 + body.size()));
    file.append(body);
    return file;
}

} // namespace baylo
