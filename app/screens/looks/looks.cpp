/*
 * Turns screen state into paint values: the functions take flags such as dark or selected, pick
 * colours from the scheme and the accent, and return them by value. Nothing is stored between
 * calls, so the same arguments give the same result. Selected states are a faint accent tint in
 * the dark scheme and solid accent with white content in the light one. Look results are filled by
 * position, so reordering the fields of Look would swap colours here without a compile error.
 */
#include "app/screens/looks/looks.h"

#include "app/storage/text.h"

#include <algorithm>

namespace baylo {

namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kNone = 0x00000000;

} // namespace

// Scales the alpha the colour already has rather than replacing it, so a transparent colour stays
// transparent. The factor is clamped first, which keeps the new alpha within its 8 bits:
// 0xFF38383A at 0.4 gives 255 * 0.4 = 102, so 0x6638383A.
Argb withOpacity(Argb colour, double opacity)
{
    const double a = double(colour >> 24) * std::clamp(opacity, 0.0, 1.0);
    return (Argb(roundHalfAway(a)) << 24) | (colour & 0x00FFFFFF);
}

Look cardLook(bool dark)
{
    const Scheme& s = scheme(dark);
    return {s.layer1, dark ? withOpacity(s.sep, 0.4) : s.sep, 1.0, s.label, s.sub, false};
}

// The accent counts only when active; the inactive pill has the same values as headerButtonLook.
Look logsPillLook(bool active, bool dark, Argb accent)
{
    const Scheme& s = scheme(dark);
    if (!active)
        return {s.layer1, withOpacity(s.sep, 0.5), 1.0, s.sub, s.sub, false};
    if (dark)
        return {withOpacity(accent, 0.12), withOpacity(accent, 0.3), 1.0, accent, accent, false};
    return {accent, accent, 1.0, kWhite, kWhite, false};
}

Look headerButtonLook(bool dark)
{
    const Scheme& s = scheme(dark);
    return {s.layer1, withOpacity(s.sep, 0.5), 1.0, s.sub, s.sub, false};
}

Look resetButtonLook(bool dark)
{
    if (dark) {
        const Argb text = withOpacity(kRedAccent, 0.65);
        return {0xFF1C0E0E, withOpacity(kRedAccent, 0.18), 1.0, text, text, false};
    }
    return {kRedAccent, kRedAccent, 1.0, kWhite, kWhite, false};
}

Look toastLook(bool err, bool dark, Argb accent)
{
    const Argb base = err ? kRedAccent : accent;
    // Only the light scheme's error text leaves the base colour; its icon stays kRedAccent.
    const Argb text = (err && !dark) ? kLightErrorText : base;
    return {withOpacity(base, dark ? 0.12 : 0.08), withOpacity(base, 0.35), 1.0, base, text, false};
}

Look modeTabLook(bool selected, bool dark, Argb modeAccent)
{
    if (selected) {
        if (dark)
            return {withOpacity(modeAccent, 0.15), withOpacity(modeAccent, 0.3), 1.0, modeAccent, modeAccent, true};
        return {modeAccent, modeAccent, 1.0, kWhite, kWhite, true};
    }
    const Argb content = dark ? scheme(true).sub : withOpacity(0xFF111113, 0.6);
    // No fill and a zero-width border, so whatever lies under the tab shows through.
    return {kNone, kNone, 0.0, content, content, false};
}

Look positionSegmentLook(bool selected, bool dark, Argb accent)
{
    const Scheme& s = scheme(dark);
    if (selected) {
        if (dark)
            return {withOpacity(accent, 0.12), withOpacity(accent, 0.3), 1.0, accent, accent, true};
        return {accent, withOpacity(accent, 0.6), 1.5, kWhite, kWhite, true};
    }
    return {dark ? s.layer2 : kWhite, withOpacity(s.sep, 0.4), 1.0, s.sub, s.sub, false};
}

Look effectSegmentLook(bool selected, bool dark, Argb accent)
{
    const Scheme& s = scheme(dark);
    if (selected) {
        if (dark)
            return {withOpacity(accent, 0.10), withOpacity(accent, 0.3), 1.0, accent, s.sub, true};
        return {accent, accent, 1.0, kWhite, withOpacity(kWhite, 0.75), true};
    }
    return {kNone, kNone, 0.0, s.label, s.sub, false};
}

Look dialogLook(bool dark)
{
    const Scheme& s = scheme(dark);
    return {s.layer2, withOpacity(s.sep, 0.5), 1.0, s.label, s.sub, false};
}

Look logButtonLook(bool dark)
{
    const Scheme& s = scheme(dark);
    return {s.layer1, withOpacity(s.sep, 0.4), 1.0, s.sub, s.sub, false};
}

Argb confirmColour(ConfirmRole role, bool minimal)
{
    return role == ConfirmRole::Destructive ? kRedAccent : accent(minimal);
}

ModeCardLook modeCardLook(double t, double pulse, bool dark)
{
    ModeCardLook look;
    const Argb ac = accentBetween(t);
    if (dark) {
        look.gradientFrom = lerpArgb(0xFF0B2B22, 0xFF0B1E30, t);
        look.gradientTo = lerpArgb(0xFF0E2E26, 0xFF0D2040, t);
        look.border = withOpacity(ac, 0.2);
        look.borderWidth = 1.0;
        look.subtitle = withOpacity(ac, 0.6);
        look.stripFill = withOpacity(kBlack, 0.2);
        look.stripBorder = kNone;
    } else {
        look.gradientFrom = lerpArgb(0xFFB8E8E0, 0xFFB8D4FF, t);
        look.gradientTo = lerpArgb(0xFFCCF0E8, 0xFFCCE0FF, t);
        look.border = withOpacity(ac, 0.5);
        look.borderWidth = 1.5;
        look.subtitle = ac;
        look.stripFill = withOpacity(kBlack, 0.12);
        look.stripBorder = withOpacity(kBlack, 0.1);
    }
    look.accent = ac;
    // As the pulse goes from 0 to 1, the fill's opacity rises from 0.10 to 0.15 and the stroke's
    // from 0.25 to 0.40.
    look.ringFill = withOpacity(ac, 0.1 + 0.05 * pulse);
    look.ringStroke = withOpacity(ac, 0.25 + 0.15 * pulse);
    return look;
}

Argb sectionLabelColour(bool dark) { return dark ? scheme(true).sub : 0xFF333338; }

Argb headerTitleColour(bool dark) { return dark ? withOpacity(scheme(true).sub, 0.7) : 0xFF555560; }

Argb logLineColour(QStringView line, bool minimal, bool dark)
{
    // The order decides when a line has several markers: one with both ❌ and ✅ is red. ERR matches
    // anywhere in the text, so ERROR counts too.
    if (line.contains(u"❌") || line.contains(u"ERR"))
        return 0xFFFF6B6B;
    // Needs the warning sign followed by the variation selector U+FE0F; the bare sign falls
    // through to the later rules.
    if (line.contains(u"\u26A0\uFE0F"))
        return 0xFFFFB340;
    if (line.contains(u"✅"))
        return 0xFF34C759;
    if (line.contains(u"════") || line.contains(u"📊"))
        return accent(minimal);
    return scheme(dark).sub;
}

} // namespace baylo
