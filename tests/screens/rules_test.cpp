/*
 * Checks the decisions behind the screens without opening a window: log line colours, captions,
 * the looks of controls, when a setting row is enabled, dimmed or locked, and the arithmetic of
 * keyboard and wheel. Most tests run a table of cases through a function and name the failing case
 * in the message. The setting row tests build a DockController on an OperationGate, change its
 * settings, mode or backend, and ask the row rules again after each change. Each test builds its
 * own objects, so no order between tests is needed.
 */
#include "app/dock/dockcontroller.h"
#include "app/dock/operationgate.h"
#include "app/screens/looks/glyphs.h"
#include "app/screens/looks/looks.h"
#include "app/screens/models/rules.h"
#include "app/screens/models/screentext.h"
#include "app/screens/models/settingsrows.h"

#include "tests/support/async.h"

#include <QMetaMethod>
#include <gtest/gtest.h>

using namespace baylo;

namespace {

// The colours are written out here instead of taken from the palette, so a changed palette value
// fails these tests rather than passing along with them.
constexpr Argb kTeal = 0xFF32AFA0;
constexpr Argb kBlue = 0xFF5E9CFF;
constexpr Argb kRed = 0xFFFF6B6B;
constexpr Argb kAmber = 0xFFFFB340;
constexpr Argb kGreen = 0xFF34C759;
constexpr Argb kSubDark = 0xFF8E8E93;
// The light scheme needs a darker grey than the dark one for the same secondary text.
constexpr Argb kSubLight = 0xFF44444A;

} // namespace

TEST(LogColours, FirstMatchingMarkerWins)
{
    struct Case {
        const char* line;
        bool minimal;
        bool dark;
        Argb colour;
    };
    // The order of the markers shows where a line holds two: ❌ beats ✅, and the warning sign beats
    // ✅ too. The warning counts only as U+26A0 followed by U+FE0F; the bare sign falls through to
    // the grey of ordinary lines. A dash after err= is no error. Headings and 📊 lines take the
    // accent of the mode, while red, amber, green and grey do not depend on it.
    const Case cases[] = {
        {"[10:00:00.000]   ERR[sz]: failed to start", false, true, kRed},
        {"[10:00:00.000]   OUT[x]: exit=1 | \"ERROR: no such key\" | err=\"—\"", false, true, kRed},
        {"[10:00:00.000]   OUT[x]: exit=0 | \"48\" | err=\"—\"", false, true, kSubDark},
        {"[10:00:00.000]   OUT[x]: exit=0 | \"48\" | err=\"—\"", false, false, kSubLight},
        {"[10:00:00.000]   ✅ saved ❌ but failed", false, true, kRed},
        {"[10:00:00.000]   ❌ Switch failed", true, false, kRed},
        {"[10:00:00.000]   \u26A0\uFE0F  load: bad index ✅", false, true, kAmber},
        {"[10:00:00.000]   \u26A0 a warning sign without its emoji selector", false, true, kSubDark},
        {"[10:00:00.000]   ✅ Minimal mode active", true, true, kGreen},
        {"[10:00:00.000] ════ SYNC ════", false, true, kTeal},
        {"[10:00:00.000] ════ SYNC ════", true, false, kBlue},
        {"[10:00:00.000]   📊 [launch]=12", false, false, kTeal},
        {"[10:00:00.000]   📊 [launch]=12", true, true, kBlue},
        {"[10:00:00.000]   CMD[sz]: defaults read com.apple.dock tilesize", true, true, kSubDark},
        {"", false, false, kSubLight},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logLineColour(QString::fromUtf8(c.line), c.minimal, c.dark), c.colour)
            << c.line << " minimal=" << c.minimal << " dark=" << c.dark;
    }
}

TEST(Captions, SpeedDelayAndSizeValues)
{
    struct Case {
        // A plain function pointer lets one table drive the three formatters.
        QString (*format)(double);
        double value;
        const char* text;
    };
    // The values sit on the edges of the rounding. Speed has one decimal, and 0.05 still reads as
    // no animation while 0.06 becomes 0.1×. A slider's floating-point residue must not show:
    // 0.35000000000000003 reads 0.35 s. Delay drops a needless second decimal but keeps the first,
    // so 0.2 s and 1.0 s. Sizes round to whole pixels, 47.5 to 48.
    const Case cases[] = {
        {speedValueText, 0.0, "No animation"}, {speedValueText, 0.05, "No animation"},
        {speedValueText, 0.06, "0.1×"},        {speedValueText, 0.15000000000000002, "0.2×"},
        {speedValueText, 1.0, "1.0×"},         {speedValueText, 2.5, "2.5×"},
        {speedValueText, 3.0, "3.0×"},         {delayValueText, 0.0, "No delay"},
        {delayValueText, 0.01, "No delay"},    {delayValueText, 0.05, "0.05 s"},
        {delayValueText, 0.2, "0.2 s"},        {delayValueText, 0.35000000000000003, "0.35 s"},
        {delayValueText, 1.0, "1.0 s"},        {sizeValueText, 48.0, "48 px"},
        {sizeValueText, 10.0, "10 px"},        {sizeValueText, 300.0, "300 px"},
        {sizeValueText, 47.5, "48 px"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(ModeCard, TitleSubtitleAndWhichTabReacts)
{
    struct Case {
        bool busy;
        bool heldByAnother;
        bool stabilizing;
        bool minimal;
        const char* title;
        const char* subtitle;
    };
    // Busy outranks the rest: the title stops naming a mode, and the subtitle says to wait even
    // while the Dock is also settling. Only when another instance holds the operation does the
    // busy subtitle change. Settling alone keeps the mode's title and replaces just the subtitle.
    const Case cases[] = {
        {false, false, false, false, "Normal Mode", "All pinned apps are visible"},
        {false, false, false, true, "Minimal Mode", "Only running apps are visible"},
        {true, false, false, false, "Switching…", "Please wait…"},
        {true, false, true, true, "Switching…", "Please wait…"},
        {true, true, false, false, "Switching…", "Another Baylo is changing the Dock…"},
        {false, false, true, true, "Minimal Mode", "Dock is settling — please wait…"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modeCardTitle(c.busy, c.minimal), QString::fromUtf8(c.title));
        EXPECT_EQ(modeCardSubtitle(c.busy, c.heldByAnother, c.stabilizing, c.minimal), QString::fromUtf8(c.subtitle));
    }

    // Only the other mode's tab, and only when nothing runs and the Dock has settled.
    EXPECT_TRUE(modeTabReacts(true, false, false, false));
    EXPECT_TRUE(modeTabReacts(false, true, false, false));
    // The first two flags being equal means the tab belongs to the mode already active. The two
    // cases after it start from a pair that would react and set one blocking flag each, so neither
    // flag can hide behind the other.
    EXPECT_FALSE(modeTabReacts(false, false, false, false));
    EXPECT_FALSE(modeTabReacts(true, false, true, false));
    EXPECT_FALSE(modeTabReacts(false, true, false, true));
}

TEST(Looks, SchemesAndStatesPickTheirColours)
{
    // Toasts: the accent for information, red for errors, and the darker red text in the light scheme.
    EXPECT_EQ(toastLook(false, true, kTeal).caption, kTeal);
    EXPECT_EQ(toastLook(false, false, kBlue).content, kBlue);
    EXPECT_EQ(toastLook(true, true, kTeal).caption, 0xFFFF5252u);
    // Only the caption darkens in the light scheme; the content beside it keeps the brighter red.
    EXPECT_EQ(toastLook(true, false, kTeal).caption, 0xFFCC3333u);
    EXPECT_EQ(toastLook(true, false, kTeal).content, 0xFFFF5252u);
    // The fill is the toast's own colour made faint, at 0.12 for information in the dark scheme
    // and 0.08 for an error in the light one.
    EXPECT_EQ(toastLook(false, true, kTeal).fill, withOpacity(kTeal, 0.12));
    EXPECT_EQ(toastLook(true, false, kTeal).fill, withOpacity(0xFFFF5252, 0.08));

    // The shown "Logs" pill and a selected tab are solid accent with white in the light scheme.
    EXPECT_EQ(logsPillLook(true, false, kBlue).fill, kBlue);
    EXPECT_EQ(logsPillLook(true, false, kBlue).content, 0xFFFFFFFFu);
    // In the dark scheme the shown pill keeps accent-coloured content, where the light scheme
    // turns it white on a solid fill.
    EXPECT_EQ(logsPillLook(true, true, kBlue).content, kBlue);
    EXPECT_EQ(logsPillLook(false, true, kBlue).content, kSubDark);
    EXPECT_EQ(modeTabLook(true, false, kTeal).fill, kTeal);
    // An unselected tab's text is near-black at 0.6 opacity in the light scheme but a solid grey
    // in the dark one, so the two cannot share one formula.
    EXPECT_EQ(modeTabLook(false, false, kTeal).content, withOpacity(0xFF111113, 0.6));
    EXPECT_EQ(modeTabLook(false, true, kTeal).content, kSubDark);

    EXPECT_EQ(positionSegmentLook(true, false, kTeal).borderWidth, 1.5);
    EXPECT_EQ(positionSegmentLook(false, false, kTeal).fill, 0xFFFFFFFFu);
    EXPECT_EQ(effectSegmentLook(true, false, kTeal).caption, withOpacity(0xFFFFFFFF, 0.75));
    EXPECT_EQ(resetButtonLook(true).content, withOpacity(0xFFFF5252, 0.65));
    EXPECT_EQ(sectionLabelColour(false), 0xFF333338u);

    // The mode card blends between the modes and breathes with the pulse.
    const ModeCardLook start = modeCardLook(0.0, 0.0, true);
    // A blend of 0 is wholly Normal mode and 1 wholly Minimal; the second argument is the pulse,
    // which at 1 brings the ring to 0.4 opacity.
    EXPECT_EQ(start.accent, kTeal);
    EXPECT_EQ(start.gradientFrom, 0xFF0B2B22u);
    EXPECT_EQ(start.subtitle, withOpacity(kTeal, 0.6));
    EXPECT_EQ(modeCardLook(1.0, 0.0, false).gradientTo, 0xFFCCE0FFu);
    EXPECT_EQ(modeCardLook(1.0, 1.0, true).ringStroke, withOpacity(kBlue, 0.4));
    // Halfway, the card must use the same blend as accentBetween, so that its accent matches other
    // controls that cross-fade with that function.
    EXPECT_EQ(modeCardLook(0.5, 0.0, true).accent, accentBetween(0.5));
}

TEST(SettingRows, RulesFollowTheState)
{
    // The gate is declared before the controller built on it, so it is destroyed after it.
    OperationGate gate;
    DockController dock(gate);
    // Finds a row by name and returns a reference into the table, which therefore has to outlive
    // the call. An unknown name throws, which fails the test with that name instead of handing
    // back some other row.
    const auto byName = [](const char* name) -> const SettingRow& {
        for (const SettingRow& r : settingRows())
            if (QLatin1String(r.name) == QLatin1String(name))
                return r;
        throw std::runtime_error(name);
    };
    const SettingRow& recents = byName("recentsSwitch");
    const SettingRow& iconSize = byName("iconSizeSlider");
    const SettingRow& speed = byName("speedSlider");
    const SettingRow& magSize = byName("magnifiedSizeSlider");
    const SettingRow& spacer = byName("spacerRow");

    // Both parent switches are set off explicitly, so the result does not hang on their defaults.
    // Speed depends on autohide and the magnified size on magnification; recents depends on
    // neither.
    dock.setSetting(dockKey(DockSetting::autohideOn), false);
    dock.setSetting(dockKey(DockSetting::magnification), false);
    EXPECT_TRUE(rowEnabled(recents, dock));
    EXPECT_FALSE(rowEnabled(speed, dock));
    EXPECT_TRUE(rowDimmed(speed, dock));
    EXPECT_TRUE(rowDimmed(magSize, dock));

    // An operation outside this controller makes the gate busy. The parent switches are then
    // turned on, so being busy is the only reason left for a row to be disabled.
    gate.setOutsideOperation(true);
    dock.setSetting(dockKey(DockSetting::autohideOn), true);
    dock.setSetting(dockKey(DockSetting::magnification), true);
    EXPECT_FALSE(rowEnabled(recents, dock));
    EXPECT_FALSE(rowEnabled(speed, dock));
    EXPECT_FALSE(rowDimmed(speed, dock)) << "busy disables without fading";
    EXPECT_FALSE(rowEnabled(magSize, dock));
    EXPECT_TRUE(rowEnabled(iconSize, dock)) << "Icon size is never disabled";

    // The gate is freed first, so the locks below come from the mode alone.
    gate.setOutsideOperation(false);
    EXPECT_FALSE(rowLocked(spacer, dock));
    // Minimal mode locks the spacer and the recents switch; the icon size stays free, just as it
    // does while busy.
    dock.setMode(Mode::minimal);
    EXPECT_TRUE(rowLocked(spacer, dock));
    EXPECT_TRUE(rowLocked(recents, dock));
    EXPECT_FALSE(rowLocked(iconSize, dock));
}

// A dock without a setting shows its row disabled and faded, saying why, and never writes it.
TEST(SettingRows, ASettingTheDockLacksIsShownDisabledAndNeverWritten)
{
    OperationGate gate;
    DockController dock(gate);
    // Replacing the backend changes which settings exist, and the rows must follow the backend now
    // in use.
    dock.setBackend(makeDockBackend(DockKind::plank));
    const auto byName = [](const char* name) -> const SettingRow& {
        for (const SettingRow& r : settingRows())
            if (QLatin1String(r.name) == QLatin1String(name))
                return r;
        throw std::runtime_error(name);
    };
    // Unlike a busy row, which is disabled without fading, an unavailable one is also dimmed.
    for (const char* name : {"recentsSwitch", "spacerRow", "hiddenAppsSwitch"}) {
        EXPECT_FALSE(rowAvailable(byName(name), dock)) << name;
        EXPECT_FALSE(rowEnabled(byName(name), dock)) << name;
        EXPECT_TRUE(rowDimmed(byName(name), dock)) << name;
    }
    for (const char* name : {"iconSizeSlider", "magnifiedSizeSlider"})
        EXPECT_TRUE(rowAvailable(byName(name), dock)) << name;
    EXPECT_EQ(dock.backend().unavailableText(), "Not available with Plank");

    // The opposite of the current value is written, so a write that slipped through would show up
    // in the comparison below.
    const bool before = dock.settings().showRecents;
    const Outcome outcome = test::await(dock.writeSetting(dockKey(DockSetting::showRecents), !before));
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.message, "Not available with Plank");
    EXPECT_EQ(dock.settings().showRecents, before);
    // A refused write must not leave the gate held, or later operations would find it busy.
    EXPECT_FALSE(gate.busy());
}

TEST(SettingRows, EveryRowHasItsIconAndAWriter)
{
    int rows = 0;
    for (const SettingRow& r : settingRows()) {
        ++rows;
        // A row may have an empty icon name, but a name that is given must yield a drawing, by
        // stroke or by fill.
        if (*r.icon) {
            const Glyph g = glyph(QLatin1String(r.icon));
            EXPECT_FALSE(g.stroke.isEmpty() && g.fill.isEmpty()) << r.icon;
        }
        // Only the spacer has no setting behind it; every other row commits through its setting's writer.
        EXPECT_EQ(!r.setting, r.kind == RowKind::Spacer) << r.name;
        if (r.setting) {
            EXPECT_NE(dockKey(*r.setting).writerTag, nullptr) << r.name;
            // The timing rows are the ones whose setting can be reset, so a reset tag on another
            // kind of row, or a timing row without one, fails here.
            EXPECT_EQ(dockKey(*r.setting).resetTag != nullptr, r.kind == RowKind::Timing) << r.name;
        }
    }
    // The sixteen's rows and the spacer, and a switch in the Advanced card for every lock and behaviour.
    int switches = 0;
    // The switches are counted from the keys, not from the rows, so a new lock or behaviour key
    // without its row makes the total below come out wrong.
    for (const DockKey& k : dockKeys())
        switches += k.group == SettingGroup::lock || k.group == SettingGroup::behaviour ? 1 : 0;
    EXPECT_EQ(rows, 16 + switches);
    for (const SettingRow& r : settingRows()) {
        if (r.card == RowCard::Locks || r.card == RowCard::Behaviour) {
            EXPECT_EQ(r.kind, RowKind::Switch) << r.name;
            // The row's sublabel has to read the same as the key's note; the texts are compared,
            // not the pointers.
            EXPECT_STREQ(r.sublabel, dockKey(*r.setting).note) << r.name;
        }
    }
    // These glyphs must have a stroke; a fill alone, which is enough for a row's icon, does not
    // pass.
    for (const char* name : {"layers", "layersOff", "sun", "moon", "restore", "checkCircle", "alertCircle", "spaceBar",
                             "arrowToBar", "chevronDown"})
        EXPECT_FALSE(glyph(QLatin1String(name)).stroke.isEmpty()) << name;
}

TEST(Keyboard, SpaceReturnAndEnterActOncePerPress)
{
    const Rules rules;
    struct Case {
        int key;
        int modifiers;
        bool repeat;
        bool acts;
    };
    // Shift and the keypad flag do not stop an activation, since the keypad's Enter arrives with
    // that flag set. Control and Alt do, which leaves those combinations to shortcuts.
    const Case cases[] = {
        {Qt::Key_Space, Qt::NoModifier, false, true},        {Qt::Key_Return, Qt::NoModifier, false, true},
        {Qt::Key_Enter, Qt::KeypadModifier, false, true},    {Qt::Key_Return, Qt::ShiftModifier, false, true},
        {Qt::Key_Space, Qt::NoModifier, true, false}, // a held key acts once
        {Qt::Key_Return, Qt::ControlModifier, false, false}, {Qt::Key_Space, Qt::AltModifier, false, false},
        {Qt::Key_Tab, Qt::NoModifier, false, false},         {Qt::Key_A, Qt::NoModifier, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.activates(c.key, c.modifiers, c.repeat), c.acts) << c.key << " " << c.modifiers;
}

TEST(Keyboard, TheFocusedControlScrollsIntoViewByTheLeastMove)
{
    const Rules rules;
    struct Case {
        const char* name;
        double contentY, top, height, expected;
    };
    // A 400-high view over 1000 of content, 12 to spare around the control.
    const Case cases[] = {
        {"in view", 100, 200, 40, 100},
        {"below", 0, 500, 40, 152},
        {"above", 300, 100, 40, 88},
        {"taller than the view: its top", 0, 300, 600, 288},
        {"at the end: no further than the content", 0, 980, 20, 600},
        {"at the start: not above it", 50, 0, 30, 0},
    };
    // The results come from the control's edges plus the margin. Below: 500 + 40 + 12 - 400 = 152.
    // Above: 100 - 12 = 88. Taller than the view: the top wins, 300 - 12 = 288. At the end, 980 +
    // 20 + 12 - 400 = 612 is capped at 1000 - 400 = 600, and at the start 0 - 12 is raised to 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rules.scrollToReveal(c.contentY, 400, 1000, c.top, c.height, 12), c.expected) << c.name;
}

TEST(Keyboard, TabAndShiftTabAreTheOnlyKeysThatMoveTheFocus)
{
    const Rules rules;
    struct Case {
        int key;
        int modifiers;
        int step;
    };
    // Shift+Tab may arrive as Tab with Shift or as Backtab, so both go back, and Backtab does so
    // even without the modifier. Control does not change Tab's direction. A step of 0 means the
    // key leaves the focus where it is.
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, 1},         {Qt::Key_Tab, Qt::ShiftModifier, -1},
        {Qt::Key_Backtab, Qt::ShiftModifier, -1}, {Qt::Key_Backtab, Qt::NoModifier, -1},
        {Qt::Key_Tab, Qt::ControlModifier, 1},    {Qt::Key_Down, Qt::NoModifier, 0},
        {Qt::Key_Space, Qt::ShiftModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.tabStep(c.key, c.modifiers), c.step) << c.key << " " << c.modifiers;
}

TEST(Wheel, AStepScrollsWithinTheContentOnly)
{
    const Rules rules;
    struct Case {
        const char* name;
        double contentY, step, expected;
    };
    // A 400-high view over 1000 of content: it scrolls from 0 to 600.
    const Case cases[] = {
        {"down", 100, -120, 220},        {"up", 100, 60, 40},
        {"up past the top", 30, 120, 0}, {"down past the end", 550, -120, 600},
        {"at the end", 600, -120, 600},
    };
    // The step is subtracted, so a negative one moves down: 100 + 120 = 220. Past the ends it is
    // clamped: 30 - 120 = -90 becomes 0, and 550 + 120 = 670 becomes 600.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rules.scrolledBy(c.contentY, 400, 1000, c.step), c.expected) << c.name;
    // Here the furthest position would be 300 - 400 = -100; it has to count as 0, or the short
    // content would be pushed out of place.
    EXPECT_DOUBLE_EQ(rules.scrolledBy(0, 400, 300, -120), 0) << "content shorter than the view stays put";
}
