// How the command line names settings and checks the values typed for them.

#include "app/cli/settingtext.h"

#include <gtest/gtest.h>

using namespace baylo;
using namespace baylo::cli;

// Lookup takes either of a setting's two keys: "size" and "tilesize" return the same pointer, so
// both lead to one row. The match is exact, which is why a capital letter, an empty name or an
// inner space gives null rather than a near hit.
TEST(SettingText, FindsSettingsByTweakKeyOrDockKey)
{
    // Without this check the comparison below would also pass if both lookups returned null.
    ASSERT_NE(findSetting("size"), nullptr);
    EXPECT_EQ(findSetting("size"), findSetting("tilesize"));
    EXPECT_EQ(findSetting("pos")->id, DockSetting::pos);
    EXPECT_EQ(findSetting("orientation")->id, DockSetting::pos);
    EXPECT_EQ(findSetting("mode")->id, DockSetting::mode);
    EXPECT_EQ(findSetting("Size"), nullptr);
    EXPECT_EQ(findSetting(""), nullptr);
    EXPECT_EQ(findSetting("tile size"), nullptr);
}

TEST(SettingText, ValuesAreCheckedAgainstTheRowsTypeAndRange)
{
    struct Case {
        const char* key;
        const char* typed;
        QVariant value; // invalid: refused
    };
    // Both ends of a range are accepted: for size 16 and 128 pass, while 15.9 is refused rather
    // than rounded up to 16. "nan" and "inf" have their own rows because Qt's number parsing reads
    // them as doubles, and NaN compares false against both bounds. Words match in any case but
    // come back in the setting's own spelling, so "Left" gives "left".
    const Case cases[] = {
        {"magnification", "true", true},
        {"magnification", "OFF", false},
        {"magnification", "1", true},
        {"magnification", "no", false},
        {"magnification", "2", {}},
        {"magnification", "", {}},
        {"size", "64", 64.0},
        {"size", "16", 16.0},
        {"size", "128", 128.0},
        {"size", "15.9", {}},
        {"size", "129", {}},
        {"size", "abc", {}},
        {"size", "nan", {}},
        {"size", "inf", {}},
        {"magSize", "256", 256.0},
        {"magSize", "257", {}},
        {"ahSpeed", "0", 0.0},
        {"ahSpeed", "3.5", {}},
        {"ahDelay", "0.35", 0.35},
        {"ahDelay", "-0.1", {}},
        {"pos", "Left", QString("left")},
        {"pos", "top", {}},
        {"effect", "suck", QString("suck")},
        {"effect", "$(touch x)", {}},
        {"mode", "minimal", QString("minimal")},
        {"mode", "tiny", {}},
    };
    for (const Case& c : cases) {
        const DockKey* k = findSetting(c.key);
        ASSERT_NE(k, nullptr) << c.key;
        const ParsedValue parsed = parseSettingValue(*k, c.typed);
        if (c.value.isValid()) {
            EXPECT_TRUE(parsed.error.isEmpty()) << c.key << " " << c.typed << ": " << parsed.error.toStdString();
            EXPECT_EQ(parsed.value, c.value) << c.key << " " << c.typed;
        } else {
            EXPECT_FALSE(parsed.error.isEmpty()) << c.key << " " << c.typed << " was accepted";
            // A refusal has to name the setting by the key that was typed.
            EXPECT_TRUE(parsed.error.contains(c.key)) << parsed.error.toStdString();
        }
    }
}

TEST(SettingText, SaysWhatEachSettingAccepts)
{
    EXPECT_EQ(acceptedValues(*findSetting("size")), "a number from 16 to 128");
    EXPECT_EQ(acceptedValues(*findSetting("ahDelay")), "a number from 0 to 1");
    EXPECT_EQ(acceptedValues(*findSetting("pos")), "left, bottom or right");
    EXPECT_EQ(acceptedValues(*findSetting("scrollToOpen")), "true or false");
}

TEST(SettingText, ValueTextIsWhatTheLogWrites)
{
    EXPECT_EQ(valueText(Tweaks(true)), "true");
    EXPECT_EQ(valueText(Tweaks(48)), "48");
    // A whole double keeps its ".0" while the integer above prints bare, so the text still tells
    // the two types apart.
    EXPECT_EQ(valueText(Tweaks(1.0)), "1.0");
    EXPECT_EQ(valueText(Tweaks(0.2)), "0.2");
    EXPECT_EQ(valueText(Tweaks("genie")), "genie");
}
