#pragma once

#include "app/screens/looks/looks.h"

namespace baylo {

// A soft shadow behind a rounded box: blur and spread (negative shrinks it), moved down by dy.
struct Shadow {
    Argb colour = 0;
    double blur = 0;
    double spread = 0;
    double dy = 0;
};

// The save button at pulse p: in the dark scheme it breathes with pulseAnimation (outline and two
// shadows); in the light one it is solid accent with one shadow. A shadow not used is transparent.
struct GlowLook {
    Look look;
    Shadow near;
    Shadow far;
};
[[nodiscard]] GlowLook glowSaveLook(double p, bool dark, Argb accent);

// A preset row's "Load" pill.
[[nodiscard]] Look loadPillLook(bool dark, Argb accent);
// The preset card: the card look, its separators in the plain separator colour.
[[nodiscard]] Look presetCardLook(bool dark);

// The text field of the name and edit dialogs; `caption` is the hint, the border shows only with focus.
[[nodiscard]] Look textFieldLook(bool focused, bool dark, Argb accent);
// The edit dialog: its frame, its cards, a segment of its selectors (and the box around them),
// "Fill from current Dock", and its Cancel and Save buttons.
[[nodiscard]] Look editFrameLook(bool dark);
[[nodiscard]] Look editCardLook(bool dark);
[[nodiscard]] Look editSegmentLook(bool selected, bool dark, Argb accent);
[[nodiscard]] Look editFillLook(Argb accent);
[[nodiscard]] Look editCancelLook(bool dark);
[[nodiscard]] Look editSaveLook(bool dark, Argb accent);

} // namespace baylo
