#pragma once

#include <cstdint>

namespace baylo {

// Colours are 0xAARRGGBB.
using Argb = std::uint32_t;

// The colour roles of one scheme.
struct Scheme {
    Argb layer0; // window background
    Argb layer1; // cards, header buttons, unselected pills
    Argb layer2; // dialogs
    Argb sep;    // borders and dividers
    Argb label;  // titles and row labels
    Argb sub;    // sublabels, dialog bodies, footer text
    Argb ter;    // muted captions, disabled links, inactive tracks
};

inline constexpr Scheme kDarkScheme{0xFF111113, 0xFF1C1C1E, 0xFF2C2C2E, 0xFF38383A, 0xFFEAEAEC, 0xFF8E8E93, 0xFF48484A};
inline constexpr Scheme kLightScheme{0xFFE8E8ED, 0xFFFFFFFF, 0xFFE8E8ED, 0xFFB0B0B8,
                                     0xFF111113, 0xFF44444A, 0xFF888893};

inline constexpr Argb kNormalAccent = 0xFF32AFA0;  // teal
inline constexpr Argb kMinimalAccent = 0xFF5E9CFF; // blue
inline constexpr Argb kRedAccent = 0xFFFF5252;     // error toasts, reset, destructive confirms
inline constexpr Argb kRedTint = 0xFFFF8A80;
inline constexpr Argb kLightErrorText = 0xFFCC3333; // error toast text in the light scheme

[[nodiscard]] constexpr const Scheme& scheme(bool dark) { return dark ? kDarkScheme : kLightScheme; }
[[nodiscard]] constexpr Argb accent(bool minimal) { return minimal ? kMinimalAccent : kNormalAccent; }

// Channel by channel (alpha, red, green, blue) linear blend from `from` (t = 0) to `to` (t = 1).
[[nodiscard]] Argb lerpArgb(Argb from, Argb to, double t);

// The mode accent part-way through a switch: Normal's teal at 0, Minimal's blue at 1.
[[nodiscard]] Argb accentBetween(double t);

// WCAG contrast ratio of two opaque colours, from 1 (same) to 21 (black on white).
[[nodiscard]] double contrastRatio(Argb a, Argb b);
// The keyboard focus ring: the mode's accent where it stands out at 3:1 from the window and its
// cards, else the scheme's label colour (the teal is too pale on the light scheme's white).
[[nodiscard]] Argb focusRing(bool dark, bool minimal);

} // namespace baylo
