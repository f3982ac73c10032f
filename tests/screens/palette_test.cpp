/*
 * Pins the colours the screens draw with: the fixed values of the two schemes, the blend between
 * the two mode accents, the confirm button's colour and the focus ring's contrast. The tests call
 * plain functions and share no state, so they can run in any order.
 */
#include "app/screens/looks/looks.h"
#include "app/screens/looks/palette.h"

#include <gtest/gtest.h>

using namespace baylo;

TEST(Palette, SchemesAndAccents)
{
    EXPECT_EQ(scheme(true).layer0, 0xFF111113u);
    EXPECT_EQ(scheme(false).layer0, 0xFFE8E8EDu);
    EXPECT_EQ(scheme(true).layer2, 0xFF2C2C2Eu);
    EXPECT_EQ(scheme(false).layer1, 0xFFFFFFFFu);
    EXPECT_EQ(scheme(false).ter, 0xFF888893u);
    EXPECT_EQ(accent(false), 0xFF32AFA0u);
    EXPECT_EQ(accent(true), 0xFF5E9CFFu);
}

TEST(Palette, AccentBlendsChannelByChannel)
{
    EXPECT_EQ(accentBetween(0.0), kNormalAccent);
    EXPECT_EQ(accentBetween(1.0), kMinimalAccent);
    // 0x32→0x5E, 0xAF→0x9C, 0xA0→0xFF at one half: 72, 165.5, 207.5, halves away from zero.
    EXPECT_EQ(accentBetween(0.5), 0xFF48A6D0u);
    // One quarter of 255 is 63.75, which rounds to 64, or 0x40, in alpha as in the colour
    // channels.
    EXPECT_EQ(lerpArgb(0x00000000, 0xFFFFFFFF, 0.25), 0x40404040u);
    // Channels never spill into their neighbours, even past the ends.
    EXPECT_EQ(lerpArgb(0x00FF0000, 0xFF00FF00, 2.0), 0xFF00FF00u);
    EXPECT_EQ(lerpArgb(0x00FF0000, 0xFF00FF00, -1.0), 0x00FF0000u);
}

TEST(Palette, ConfirmButtonByRole)
{
    struct Case {
        ConfirmRole role;
        bool minimal;
        Argb colour;
    };
    // Destructive ignores the mode; only the Accent role follows it.
    const Case cases[] = {
        {ConfirmRole::Destructive, false, kRedAccent},
        {ConfirmRole::Destructive, true, kRedAccent},
        {ConfirmRole::Accent, false, kNormalAccent},
        {ConfirmRole::Accent, true, kMinimalAccent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(confirmColour(c.role, c.minimal), c.colour) << int(c.role) << " minimal " << c.minimal;
}

TEST(Palette, FocusRingStandsOutOnEverySurfaceOfBothSchemes)
{
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, the largest ratio there is, and equal
    // colours give 1, the smallest.
    EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
    for (const bool dark : {false, true}) {
        for (const bool minimal : {false, true}) {
            const Scheme& s = scheme(dark);
            const Argb ring = focusRing(dark, minimal);
            // 3:1 is the least contrast WCAG asks of a focus indicator against what lies next to
            // it.
            for (const Argb surface : {s.layer0, s.layer1, s.layer2})
                EXPECT_GE(contrastRatio(ring, surface), 3.0) << "dark " << dark << " minimal " << minimal;
        }
    }
    // The accent where it is strong enough, so the ring still says which mode the window is in.
    EXPECT_EQ(focusRing(true, false), kNormalAccent);
    EXPECT_EQ(focusRing(true, true), kMinimalAccent);
}
