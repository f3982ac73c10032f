/*
 * Wraps Look and ModeCardLook in value types that QML can read, holding a copy of the plain struct
 * and converting each packed colour to QColor when it is read. There are no setters or signals: a
 * new state is shown by handing QML a new value, which fits the CONSTANT properties. A colour
 * added to either struct reaches QML only once it has a property and a getter here.
 */
#pragma once

#include "app/screens/looks/looks.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// A Look as QML reads it, colours as QColor. Typed, so that a misspelt field is caught by the QML
// tools instead of reading as undefined.
class LookValue {
    Q_GADGET
    QML_VALUE_TYPE(look)
    Q_PROPERTY(QColor fill READ fill CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(double borderWidth READ borderWidth CONSTANT)
    Q_PROPERTY(QColor content READ content CONSTANT)
    Q_PROPERTY(QColor caption READ caption CONSTANT)
    Q_PROPERTY(bool strong READ strong CONSTANT)

public:
    // Lets an empty value exist before a look is assigned; its colours are 0, fully transparent,
    // and its border width is 0.
    LookValue() = default;
    explicit LookValue(const Look& look)
        : m_look(look)
    {
    }

    // fromRgba keeps the alpha byte, where QColor's QRgb constructor would make the colour opaque:
    // 0x6638383A stays at alpha 102.
    [[nodiscard]] QColor fill() const { return QColor::fromRgba(m_look.fill); }
    [[nodiscard]] QColor border() const { return QColor::fromRgba(m_look.border); }
    [[nodiscard]] double borderWidth() const { return m_look.borderWidth; }
    [[nodiscard]] QColor content() const { return QColor::fromRgba(m_look.content); }
    [[nodiscard]] QColor caption() const { return QColor::fromRgba(m_look.caption); }
    [[nodiscard]] bool strong() const { return m_look.strong; }

private:
    Look m_look;
};

// A ModeCardLook as QML reads it.
class ModeCardLookValue {
    Q_GADGET
    QML_VALUE_TYPE(modeCardLook)
    Q_PROPERTY(QColor gradientFrom READ gradientFrom CONSTANT)
    Q_PROPERTY(QColor gradientTo READ gradientTo CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(double borderWidth READ borderWidth CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QColor ringFill READ ringFill CONSTANT)
    Q_PROPERTY(QColor ringStroke READ ringStroke CONSTANT)
    Q_PROPERTY(QColor stripFill READ stripFill CONSTANT)
    Q_PROPERTY(QColor stripBorder READ stripBorder CONSTANT)

public:
    ModeCardLookValue() = default;
    // Copies the struct, so the value does not depend on the lifetime of the look passed in.
    explicit ModeCardLookValue(const ModeCardLook& look)
        : m_look(look)
    {
    }

    [[nodiscard]] QColor gradientFrom() const { return QColor::fromRgba(m_look.gradientFrom); }
    [[nodiscard]] QColor gradientTo() const { return QColor::fromRgba(m_look.gradientTo); }
    [[nodiscard]] QColor border() const { return QColor::fromRgba(m_look.border); }
    [[nodiscard]] double borderWidth() const { return m_look.borderWidth; }
    [[nodiscard]] QColor accent() const { return QColor::fromRgba(m_look.accent); }
    [[nodiscard]] QColor subtitle() const { return QColor::fromRgba(m_look.subtitle); }
    [[nodiscard]] QColor ringFill() const { return QColor::fromRgba(m_look.ringFill); }
    [[nodiscard]] QColor ringStroke() const { return QColor::fromRgba(m_look.ringStroke); }
    [[nodiscard]] QColor stripFill() const { return QColor::fromRgba(m_look.stripFill); }
    // A strip without an outline holds 0, which reads as a valid colour of alpha 0, not as an
    // invalid QColor.
    [[nodiscard]] QColor stripBorder() const { return QColor::fromRgba(m_look.stripBorder); }

private:
    ModeCardLook m_look;
};

} // namespace baylo
