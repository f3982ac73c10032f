#pragma once

#include "app/screens/looks/lookvalues.h"
#include "app/screens/presets/presetlooks.h"

namespace baylo {

// A Shadow as QML reads it.
class ShadowValue {
    Q_GADGET
    QML_VALUE_TYPE(shadow)
    Q_PROPERTY(QColor colour READ colour CONSTANT)
    Q_PROPERTY(double blur READ blur CONSTANT)
    Q_PROPERTY(double spread READ spread CONSTANT)
    Q_PROPERTY(double dy READ dy CONSTANT)

public:
    ShadowValue() = default;
    explicit ShadowValue(const Shadow& shadow)
        : m_shadow(shadow)
    {
    }

    [[nodiscard]] QColor colour() const { return QColor::fromRgba(m_shadow.colour); }
    [[nodiscard]] double blur() const { return m_shadow.blur; }
    [[nodiscard]] double spread() const { return m_shadow.spread; }
    [[nodiscard]] double dy() const { return m_shadow.dy; }

private:
    Shadow m_shadow;
};

// The save button's GlowLook as QML reads it: the fields of its look beside its two shadows.
class GlowLookValue {
    Q_GADGET
    QML_VALUE_TYPE(glowLook)
    Q_PROPERTY(QColor fill READ fill CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(double borderWidth READ borderWidth CONSTANT)
    Q_PROPERTY(QColor content READ content CONSTANT)
    Q_PROPERTY(QColor caption READ caption CONSTANT)
    Q_PROPERTY(bool strong READ strong CONSTANT)
    Q_PROPERTY(baylo::ShadowValue near READ nearShadow CONSTANT)
    Q_PROPERTY(baylo::ShadowValue far READ farShadow CONSTANT)

public:
    GlowLookValue() = default;
    explicit GlowLookValue(const GlowLook& glow)
        : m_glow(glow)
    {
    }

    [[nodiscard]] QColor fill() const { return QColor::fromRgba(m_glow.look.fill); }
    [[nodiscard]] QColor border() const { return QColor::fromRgba(m_glow.look.border); }
    [[nodiscard]] double borderWidth() const { return m_glow.look.borderWidth; }
    [[nodiscard]] QColor content() const { return QColor::fromRgba(m_glow.look.content); }
    [[nodiscard]] QColor caption() const { return QColor::fromRgba(m_glow.look.caption); }
    [[nodiscard]] bool strong() const { return m_glow.look.strong; }
    [[nodiscard]] ShadowValue nearShadow() const { return ShadowValue(m_glow.near); }
    [[nodiscard]] ShadowValue farShadow() const { return ShadowValue(m_glow.far); }

private:
    GlowLook m_glow;
};

} // namespace baylo
