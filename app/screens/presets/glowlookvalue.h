/*
 * Wraps the save button's look and its two shadows as read-only value types for QML. A GlowLook is
 * copied in at construction, and each shadow is wrapped again when it is read.
 */
#pragma once

#include "app/screens/looks/lookvalues.h"
#include "app/screens/presets/presetlooks.h"

namespace baylo {

// A Shadow as QML reads it.
class ShadowValue {
    // A gadget has properties but no signals, which is why they are CONSTANT: a changed shadow
    // reaches QML as a new value.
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

    // fromRgba keeps the alpha channel, which QColor's constructor from a QRgb would ignore.
    [[nodiscard]] QColor colour() const { return QColor::fromRgba(m_shadow.colour); }
    [[nodiscard]] double blur() const { return m_shadow.blur; }
    [[nodiscard]] double spread() const { return m_shadow.spread; }
    [[nodiscard]] double dy() const { return m_shadow.dy; }

private:
    Shadow m_shadow;
};

// The save button's GlowLook as QML reads it: the fields of its look beside its two shadows.
class GlowLookValue : public LookValue {
    Q_GADGET
    QML_VALUE_TYPE(glowLook)
    Q_PROPERTY(baylo::ShadowValue near READ nearShadow CONSTANT)
    Q_PROPERTY(baylo::ShadowValue far READ farShadow CONSTANT)

public:
    GlowLookValue() = default;
    // The base takes the look's own fields, so only the shadows are stored here.
    explicit GlowLookValue(const GlowLook& glow)
        : LookValue(glow.look)
        , m_near(glow.near)
        , m_far(glow.far)
    {
    }

    // Returns a fresh copy, independent of this object's lifetime.
    [[nodiscard]] ShadowValue nearShadow() const { return ShadowValue(m_near); }
    [[nodiscard]] ShadowValue farShadow() const { return ShadowValue(m_far); }

private:
    Shadow m_near;
    Shadow m_far;
};

} // namespace baylo
