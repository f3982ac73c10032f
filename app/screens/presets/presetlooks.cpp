/*
 * Builds the looks of the preset screens from the scheme, the accent and, for the save button, the
 * pulse. Accented parts mostly follow one pattern: a faint accent fill with accent text in the
 * dark scheme, a solid accent fill with white text in the light one. The neutral parts take their
 * colours from scheme() or start from a shared look.
 */
#include "app/screens/presets/presetlooks.h"

namespace baylo {

namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kNone = 0x00000000;

// The selected segment and the Save button share it: tinted in the dark scheme, solid in the light one.
Look accentChoice(bool dark, Argb accent)
{
    if (dark)
        return {withOpacity(accent, 0.15), withOpacity(accent, 0.3), 1.0, accent, accent, true};
    return {accent, kNone, 0.0, kWhite, kWhite, true};
}

} // namespace

GlowLook glowSaveLook(double p, bool dark, Argb accent)
{
    if (dark) {
        // From p = 0 to p = 1 the outline goes from 0.22 to 0.42 opacity, the near shadow from
        // 0.08 to 0.16 and the far one from 0.04 to 0.09.
        return {{withOpacity(accent, 0.03), withOpacity(accent, 0.22 + 0.2 * p), 1.0, accent, accent, true},
                {withOpacity(accent, 0.08 + 0.08 * p), 14, -1, 0},
                {withOpacity(accent, 0.04 + 0.05 * p), 32, 0, 0}};
    }
    // Here the pulse moves only the shadow, from 0.25 to 0.35.
    return {
        {accent, kNone, 0.0, kWhite, kWhite, true}, {withOpacity(accent, 0.25 + 0.1 * p), 8, 0, 3}, {kNone, 0, 0, 0}};
}

Look loadPillLook(bool dark, Argb accent)
{
    // Fainter than accentChoice(), 0.1 against 0.15; the light looks are equal.
    if (dark)
        return {withOpacity(accent, 0.1), withOpacity(accent, 0.3), 1.0, accent, accent, true};
    return {accent, kNone, 0.0, kWhite, kWhite, true};
}

Look presetCardLook(bool dark)
{
    Look look = cardLook(dark);
    look.caption = scheme(dark).sep;
    return look;
}

Look textFieldLook(bool focused, bool dark, Argb accent)
{
    const Scheme& s = scheme(dark);
    return {s.layer1, focused ? withOpacity(accent, 0.5) : kNone, focused ? 1.0 : 0.0, s.label, s.ter, false};
}

Look editFrameLook(bool dark) { return dialogLook(dark); }

Look editCardLook(bool dark)
{
    const Scheme& s = scheme(dark);
    const Argb line = withOpacity(s.sep, 0.4);
    return {s.layer1, line, 1.0, s.label, line, false};
}

Look editSegmentLook(bool selected, bool dark, Argb accent)
{
    if (selected)
        return accentChoice(dark, accent);
    const Scheme& s = scheme(dark);
    // No fill or border, so whatever lies behind the segment shows through.
    return {kNone, kNone, 0.0, s.sub, s.sub, false};
}

Look editFillLook(Argb accent)
{
    return {withOpacity(accent, 0.06), withOpacity(accent, 0.25), 1.0, accent, accent, false};
}

Look editCancelLook(bool dark)
{
    const Scheme& s = scheme(dark);
    return {s.layer1, withOpacity(s.sep, 0.4), 1.0, s.sub, s.sub, false};
}

Look editSaveLook(bool dark, Argb accent) { return accentChoice(dark, accent); }

} // namespace baylo
