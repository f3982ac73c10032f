#include "app/screens/looks/painteditems.h"

#include "app/screens/looks/glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

namespace baylo {

namespace {

// The glyph as an SVG document on its 24 × 24 grid, outlines and fills in the given colour.
QByteArray glyphDocument(const Glyph& g, const QColor& colour)
{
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
    const qreal inset = borderWidth_ / 2;
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, from_);
    fill.setColorAt(1, to_);
    painter->setBrush(fill);
    if (borderWidth_ > 0 && border_.alpha() > 0)
        painter->setPen(QPen(border_, borderWidth_));
    else
        painter->setPen(Qt::NoPen);
    painter->drawRoundedRect(box, radius_ - inset, radius_ - inset);
}

} // namespace baylo
