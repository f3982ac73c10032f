/*
 * Paints icons, gradient frames and glows through QPainter into the textures of Qt Quick items.
 * The setters store a value only when it differs, signal the change and call update(), which
 * schedules a later paint() instead of painting at once. GlyphPainter builds a small SVG document
 * for each paint, and GradientFrame draws directly. BoxGlow keeps its blurred picture, which is
 * costly to make; a change of size, colour or radius drops it and the next paint makes it again
 * through boxGlowImage.
 */
#include "app/screens/looks/painteditems.h"

#include "app/screens/looks/glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

#include <cmath>
#include <vector>

namespace baylo {

namespace {

// The glyph as an SVG document on its 24 × 24 grid, outlines and fills in the given colour.
QByteArray glyphDocument(const Glyph& g, const QColor& colour)
{
    // HexRgb leaves out the alpha, so it goes into a separate opacity attribute: alpha 128 gives
    // 128 / 255, written as 0.502.
    const QByteArray paint = "\"" + colour.name(QColor::HexRgb).toLatin1() + "\"";
    const QByteArray opacity = "\"" + QByteArray::number(colour.alphaF(), 'g', 4) + "\"";
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">";
    if (!g.stroke.isEmpty())
        svg += "<path fill=\"none\" stroke=" + paint + " stroke-opacity=" + opacity +
               " stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"" + g.stroke.toLatin1() +
               "\"/>";
    if (!g.fill.isEmpty())
        svg += "<path fill=" + paint + " fill-opacity=" + opacity + " d=\"" + g.fill.toLatin1() + "\"/>";
    return svg + "</svg>";
}

} // namespace

GlyphPainter::GlyphPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GlyphPainter::setName(const QString& name)
{
    if (name_ == name)
        return;
    name_ = name;
    emit nameChanged();
    update();
}

void GlyphPainter::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    emit colorChanged();
    update();
}

void GlyphPainter::paint(QPainter* painter)
{
    const Glyph g = glyph(name_);
    if ((g.stroke.isEmpty() && g.fill.isEmpty()) || color_.alpha() == 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(glyphDocument(g, color_));
    renderer.render(painter, QRectF(0, 0, width(), height()));
}

GradientFrame::GradientFrame(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GradientFrame::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box shrinks by half the border to keep the stroke
    // inside the item: a width of 1.5 moves each side in by 0.75. The corner radius shrinks by the
    // same amount, so the stroke's outer edge keeps radius_.
    const qreal inset = borderWidth_ / 2;
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, from_);
    fill.setColorAt(1, to_);
    painter->setBrush(fill);
    // Qt draws a pen of width 0 as a one-pixel line, so having no border needs NoPen.
    if (borderWidth_ > 0 && border_.alpha() > 0)
        painter->setPen(QPen(border_, borderWidth_));
    else
        painter->setPen(Qt::NoPen);
    painter->drawRoundedRect(box, radius_ - inset, radius_ - inset);
}

BoxGlow::BoxGlow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, &BoxGlow::changed);
    connect(this, &QQuickItem::heightChanged, this, &BoxGlow::changed);
}

void BoxGlow::setColour(const QColor& c)
{
    // Only the hue counts: the strength is the opacity.
    const QColor opaque(c.red(), c.green(), c.blue());
    if (colour_ == opaque)
        return;
    colour_ = opaque;
    emit looksChanged();
    changed();
}

void BoxGlow::setGlowRadius(qreal r) { setLength(glowRadius_, r); }

void BoxGlow::setBoxRadius(qreal r) { setLength(boxRadius_, r); }

void BoxGlow::setLength(qreal& field, qreal value)
{
    // qFuzzyCompare is relative and does not work against 0, the initial value of both lengths;
    // adding 1 to each side avoids that.
    if (qFuzzyCompare(field + 1, value + 1))
        return;
    field = value;
    emit looksChanged();
    changed();
}

void BoxGlow::changed()
{
    picture_ = QImage();
    update();
}

void BoxGlow::paint(QPainter* painter)
{
    const QSize size(qCeil(width()), qCeil(height()));
    if (size.isEmpty())
        return;
    // A dropped picture has size 0 × 0, which never equals the non-empty size here, so this test
    // also covers changed().
    if (picture_.size() != size)
        picture_ = boxGlowImage(size, glowRadius_, boxRadius_, colour_);
    painter->drawImage(0, 0, picture_);
}

namespace {

// One pass of a running-sum box blur of width 2 * r + 1 along a line of `n` values `step` apart.
void boxBlurLine(float* line, int n, int step, int r, std::vector<float>& scratch)
{
    scratch.assign(size_t(n), 0.0f);
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += (i >= 0 && i < n) ? line[i * step] : 0.0f;
    const float scale = 1.0f / float(2 * r + 1);
    for (int i = 0; i < n; ++i) {
        scratch[size_t(i)] = sum * scale;
        const int out = i - r;
        const int in = i + r + 1;
        sum += (in < n ? line[in * step] : 0.0f) - (out >= 0 ? line[out * step] : 0.0f);
    }
    for (int i = 0; i < n; ++i)
        line[i * step] = scratch[size_t(i)];
}

} // namespace

QImage boxGlowImage(QSize size, qreal glowRadius, qreal boxRadius, QColor colour)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const QRectF box =
            QRectF(QPointF(0, 0), QSizeF(size)).adjusted(glowRadius, glowRadius, -glowRadius, -glowRadius);
        p.drawRoundedRect(box, boxRadius, boxRadius);
    }
    const int w = size.width();
    const int h = size.height();
    // Scan lines of an Alpha8 image can be padded; this copy is packed, so a column can be walked
    // in steps of w.
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = mask.constScanLine(y)[x] / 255.0f;
    // Three box blurs come close to a Gaussian; sigma = glowRadius / 2 fades the box's edge out over
    // glowRadius, half strength at the edge itself.
    const double sigma = glowRadius / 2;
    // Three boxes of width d = 2r + 1 have a total variance of (d * d - 1) / 4; setting that to
    // sigma squared gives r. A glowRadius of 16 gives sigma 8 and about 7.5, rounded to 8; a
    // glowRadius of 1 gives 0 and no blur.
    const int r = qRound((std::sqrt(4 * sigma * sigma + 1) - 1) / 2);
    if (r > 0) {
        std::vector<float> scratch;
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y)
                boxBlurLine(&alpha[size_t(y) * size_t(w)], w, 1, r, scratch);
            for (int x = 0; x < w; ++x)
                boxBlurLine(&alpha[size_t(x)], h, w, r, scratch);
        }
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = qBound(0, qRound(alpha[size_t(y) * size_t(w) + size_t(x)] * 255), 255);
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a));
        }
    }
    return image;
}

} // namespace baylo
