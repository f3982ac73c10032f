#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The vector pieces of the screens are painted into textures rather than drawn as Qt Quick shapes:
// the software scene graph draws shapes after everything else and outside the clip of a scrolling
// page, and multisampled layers cost more than these small pictures are worth.

// One icon of the glyph table, in one colour, at the item's size.
class GlyphPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit GlyphPainter(QQuickItem* parent = nullptr);

    [[nodiscard]] QString name() const { return name_; }
    void setName(const QString& name);
    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString name_;
    QColor color_;
};

// A rounded frame filled with a gradient from its top-left to its bottom-right corner.
class GradientFrame : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY looksChanged)
    Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY looksChanged)
    Q_PROPERTY(QColor border READ border WRITE setBorder NOTIFY looksChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY looksChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY looksChanged)

public:
    explicit GradientFrame(QQuickItem* parent = nullptr);

    [[nodiscard]] QColor from() const { return from_; }
    void setFrom(const QColor& c) { set(from_, c); }
    [[nodiscard]] QColor to() const { return to_; }
    void setTo(const QColor& c) { set(to_, c); }
    [[nodiscard]] QColor border() const { return border_; }
    void setBorder(const QColor& c) { set(border_, c); }
    [[nodiscard]] qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal w) { set(borderWidth_, w); }
    [[nodiscard]] qreal radius() const { return radius_; }
    void setRadius(qreal r) { set(radius_, r); }

    void paint(QPainter* painter) override;

signals:
    void looksChanged();

private:
    template <typename T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit looksChanged();
        update();
    }

    QColor from_;
    QColor to_;
    QColor border_;
    qreal borderWidth_ = 1.0;
    qreal radius_ = 16.0;
};

// A soft glow around a rounded box, `glowRadius` wide outside the box (the item is the box grown by it
// on every side). Its strength is the item's opacity, not the colour's alpha: a breathing glow then
// changes only its opacity, and its picture is painted again only when the colour, shape or size change.
class BoxGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY looksChanged)
    Q_PROPERTY(qreal glowRadius READ glowRadius WRITE setGlowRadius NOTIFY looksChanged)
    Q_PROPERTY(qreal boxRadius READ boxRadius WRITE setBoxRadius NOTIFY looksChanged)

public:
    explicit BoxGlow(QQuickItem* parent = nullptr);

    [[nodiscard]] QColor colour() const { return colour_; }
    void setColour(const QColor& c);
    [[nodiscard]] qreal glowRadius() const { return glowRadius_; }
    void setGlowRadius(qreal r);
    [[nodiscard]] qreal boxRadius() const { return boxRadius_; }
    void setBoxRadius(qreal r);

    void paint(QPainter* painter) override;

signals:
    void looksChanged();

private:
    void changed();
    void setLength(qreal& field, qreal value);

    QColor colour_{Qt::black};
    qreal glowRadius_ = 0;
    qreal boxRadius_ = 0;
    QImage picture_;
};

// The glow's picture: a box of `size` less `glowRadius` on each side, corners of `boxRadius`, in
// `colour` at full strength, blurred so that it fades out over `glowRadius`.
[[nodiscard]] QImage boxGlowImage(QSize size, qreal glowRadius, qreal boxRadius, QColor colour);

} // namespace baylo
