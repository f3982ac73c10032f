/*
 * Computes blended colours and contrast from packed ARGB values; focusRing picks its colour by
 * measuring the accent against the scheme's layers with contrastRatio.
 */
#include "app/screens/looks/palette.h"

#include "app/storage/text.h"

#include <algorithm>
#include <cmath>

namespace baylo {

Argb lerpArgb(Argb from, Argb to, double t)
{
    Argb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = double((from >> shift) & 0xFF);
        const double b = double((to >> shift) & 0xFF);
        // The clamp keeps a t outside 0 to 1 from spilling into the next channel: blue from 160 to
        // 255 at t = 1.5 gives 302.5 and is held at 255.
        const double c = std::clamp(roundHalfAway(a + (b - a) * t), 0.0, 255.0);
        out |= Argb(c) << shift;
    }
    return out;
}

Argb accentBetween(double t) { return lerpArgb(kNormalAccent, kMinimalAccent, t); }

namespace {

double luminance(Argb c)
{
    const auto linear = [](Argb channel) {
        const double v = double(channel & 0xFF) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c >> 16) + 0.7152 * linear(c >> 8) + 0.0722 * linear(c);
}

} // namespace

double contrastRatio(Argb a, Argb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Argb focusRing(bool dark, bool minimal)
{
    constexpr double kLeast = 3.0; // non-text contrast for a focus indicator
    const Scheme& s = scheme(dark);
    const Argb ac = accent(minimal);
    // All three layers must pass. On the light scheme's white both accents reach only about 2.7,
    // so either mode gets the label colour there.
    if (contrastRatio(ac, s.layer0) >= kLeast && contrastRatio(ac, s.layer1) >= kLeast &&
        contrastRatio(ac, s.layer2) >= kLeast)
        return ac;
    return s.label;
}

} // namespace baylo
