#include "app/screens/looks/palette.h"

#include "app/runner/text.h"

#include <algorithm>

namespace baylo {

Argb lerpArgb(Argb from, Argb to, double t)
{
    Argb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = double((from >> shift) & 0xFF);
        const double b = double((to >> shift) & 0xFF);
        const double c = std::clamp(roundHalfAway(a + (b - a) * t), 0.0, 255.0);
        out |= Argb(c) << shift;
    }
    return out;
}

Argb accentBetween(double t) { return lerpArgb(kNormalAccent, kMinimalAccent, t); }

} // namespace baylo
