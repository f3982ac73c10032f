// The list's date form, the glow of the save button and the edit dialog's slider stops.
#include "app/presets/presetlisttext.h"
#include "app/screens/presets/editpresetrows.h"
#include "app/screens/presets/presetlooks.h"
#include "tests/support/helpers.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <set>

using namespace baylo;

namespace {

const EditRow& rowNamed(const char* name)
{
    for (const EditRow& row : editRows()) {
        if (QByteArray(row.name) == name)
            return row;
    }
    throw std::runtime_error(name);
}

} // namespace

TEST(PresetDate, ShowsDayMonthFullYearAndLocalHourMinute)
{
    // India: +05:30 all year, no daylight saving, so a date stored with an offset shows converted.
    test::ScopedTimeZone zone("Asia/Kolkata");
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"2024-07-03T09:05:07.123", "3/7/2024  09:05"},      // a morning: leading zeros on the clock only
        {"2024-12-25T18:30:59.123456", "25/12/2024  18:30"}, // microseconds, seconds not rounded up
        {"2024-12-31T23:59:59.999900", "31/12/2024  23:59"}, // just short of midnight: cut, not rounded
        {"2025-01-09T00:00:00.000", "9/1/2025  00:00"},
        {"2024-07-03T03:35:00Z", "3/7/2024  09:05"},          // UTC, shown in local time
        {"2024-07-03T23:50:00.000-02:00", "4/7/2024  07:20"}, // another offset, the next local day
        {"yesterday at noon", "yesterday at noon"},           // unreadable: unchanged
        {"2024-13-03T09:05:00", "2024-13-03T09:05:00"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetListDate(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
}

TEST(PresetDate, SubtitleCountsAppsBeforeTheDate)
{
    // India: +05:30 all year, no daylight saving, so a date stored with an offset shows converted.
    test::ScopedTimeZone zone("Asia/Kolkata");
    EXPECT_EQ(presetSubtitle(0, QStringLiteral("2024-07-03T09:05:00.000")),
              QStringLiteral("0 apps  ·  3/7/2024  09:05"));
    EXPECT_EQ(presetSubtitle(14, QStringLiteral("not a date")), QStringLiteral("14 apps  ·  not a date"));
}

TEST(PresetLooks, SaveButtonBreathesInTheDarkAndStaysSolidInTheLight)
{
    const Argb teal = kNormalAccent;
    const struct {
        double p;
        bool dark;
        Argb fill, border, near, far;
        double nearBlur, nearSpread, nearDy, farBlur;
    } cases[] = {
        // fill 3 %, outline 0.22 + 0.2·p, shadows 0.08 + 0.08·p (blur 14, spread −1) and 0.04 + 0.05·p (blur 32)
        {0.0, true, 0x0832AFA0, 0x3832AFA0, 0x1432AFA0, 0x0A32AFA0, 14, -1, 0, 32},
        {1.0, true, 0x0832AFA0, 0x6B32AFA0, 0x2932AFA0, 0x1732AFA0, 14, -1, 0, 32},
        // solid accent, no outline, one shadow 0.25 + 0.1·p with blur 8, 3 down
        {0.0, false, teal, 0x00000000, 0x4032AFA0, 0x00000000, 8, 0, 3, 0},
        {1.0, false, teal, 0x00000000, 0x5932AFA0, 0x00000000, 8, 0, 3, 0},
    };
    for (const auto& c : cases) {
        const GlowLook g = glowSaveLook(c.p, c.dark, teal);
        SCOPED_TRACE(testing::Message() << "p=" << c.p << " dark=" << c.dark);
        EXPECT_EQ(g.look.fill, c.fill);
        EXPECT_EQ(g.look.border, c.border);
        EXPECT_EQ(g.near.colour, c.near);
        EXPECT_EQ(g.far.colour, c.far);
        EXPECT_EQ(g.near.blur, c.nearBlur);
        EXPECT_EQ(g.near.spread, c.nearSpread);
        EXPECT_EQ(g.near.dy, c.nearDy);
        EXPECT_EQ(g.far.blur, c.farBlur);
        EXPECT_EQ(g.look.content, c.dark ? teal : 0xFFFFFFFF);
    }
}

TEST(EditRows, OneTableHoldsEveryRowInItsCard)
{
    const struct {
        const char* label;
        int card;
    } order[] = {{"Mode", 0},          {"Position", 0},       {"Minimize effect", 1}, {"Icon size", 1},
                 {"Magnification", 1}, {"Magnified size", 1}, {"Auto-hide", 2},       {"AH speed", 2},
                 {"Show delay", 2},    {"Recent apps", 2},    {"Indicators", 2},      {"Min into icon", 2},
                 {"Dim hidden", 2},    {"Scroll to open", 2}, {"Spring loading", 2},  {"Group by app", 2}};
    ASSERT_EQ(editRows().size(), std::size(order) + kDockSettingCount - kKeyReadSettingCount);
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_STREQ(editRows()[i].label, order[i].label);
        EXPECT_EQ(editRows()[i].card, order[i].card) << order[i].label;
    }
    // The Advanced card holds every newer setting once, each corner's keys right under the corner.
    std::set<DockSetting> advanced;
    for (size_t i = std::size(order); i < editRows().size(); ++i) {
        const EditRow& row = editRows()[i];
        EXPECT_EQ(row.card, 3) << row.name;
        EXPECT_NE(dockKey(row.setting).group, SettingGroup::main) << row.name;
        EXPECT_TRUE(advanced.insert(row.setting).second) << row.name;
        if (dockKey(row.setting).group == SettingGroup::cornerModifier) {
            EXPECT_EQ(row.kind, EditRowKind::KeyChips);
            EXPECT_EQ(dockKey(editRows()[i - 1].setting).group, SettingGroup::corner) << row.name;
        }
    }
}

TEST(EditRows, SlidersStopOnTheirStepsInsideTheirRange)
{
    const struct {
        const char* row;
        double in, out;
    } cases[] = {
        {"editSize", 200, 128},
        {"editSize", 3, 16},
        {"editSize", 47.6, 48},
        {"editMagSize", 255.4, 255},
        {"editAhSpeed", 0.30000000000000004, 0.3},
        {"editAhSpeed", 2.96, 3.0},
        {"editAhSpeed", 0.04, 0.0},
        {"editAhDelay", 0.049, 0.05},
        {"editAhDelay", 0.35, 0.35},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editSliderStop(rowNamed(c.row), c.in), c.out) << c.row << " " << c.in;
}
