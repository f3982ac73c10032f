/*
 * Checks the table that ties a Dock setting to its preference key: how text from a read becomes a
 * value, which command reads it, which arguments write it, and how the settings are saved together
 * as ordered JSON. The two helpers find a row by its field name or its writer tag, and the
 * conversion functions under test take that row. The controllers made here are used for the state
 * they hold in memory, each on a gate that must outlive it.
 */
#include "app/dock/dockcontroller.h"
#include "app/dock/dockkeys.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace baylo;

namespace {

// Names are compared with strcmp, since the row holds a C string and == would compare addresses.
const DockKey& row(const char* tweakKey)
{
    for (const DockKey& k : dockKeys())
        if (std::strcmp(k.tweakKey, tweakKey) == 0)
            return k;
    // A failure is recorded but does not leave the function, which still owes the caller a valid
    // reference. The first row serves for that, so later mismatches in the same test may follow
    // from this one.
    ADD_FAILURE() << "no row for " << tweakKey;
    return dockKeys()[0];
}

const DockKey& writtenUnder(const char* writerTag)
{
    // A row may have no writer, so the tag is checked for null before strcmp reads it.
    for (const DockKey& k : dockKeys())
        if (k.writerTag && std::strcmp(k.writerTag, writerTag) == 0)
            return k;
    ADD_FAILURE() << "no writer " << writerTag;
    return dockKeys()[0];
}

} // namespace

TEST(DockKeys, UnsetEchoesGiveTheDefaults)
{
    OperationGate gate;
    // A new controller has read nothing yet, so setting() gives the starting value of each field.
    const DockController dock(gate);
    for (const DockKey& k : dockKeys()) {
        const QVariant initial = dock.setting(k);
        ASSERT_TRUE(initial.isValid()) << k.tweakKey;
        // A key that is not set prints its echo, which must read back as the field's default.
        EXPECT_EQ(fieldValue(k, QString::fromLatin1(k.defaultText)), initial) << k.tweakKey;
    }
}

TEST(DockKeys, FieldRules)
{
    // A flag that starts off turns on for "1" but not for "true"; showRecents starts on and turns
    // off for "0", while empty text leaves it on. Numbers that do not parse, are not finite or are
    // too large give the default: the limit lies near 9.22e18, so 9.2e18 passes and 9.3e18 becomes
    // 48. Choices match with their case, so "Left" gives bottom.
    const struct {
        const char* field;
        const char* out;
        QVariant expected;
    } cases[] = {
        {"mode", "1", QVariant::fromValue(Mode::minimal)},
        {"mode", "0", QVariant::fromValue(Mode::normal)},
        {"mode", "true", QVariant::fromValue(Mode::normal)},
        {"mode", "", QVariant::fromValue(Mode::normal)},
        {"showHidden", "1", true},
        {"showHidden", "true", false},
        {"autohideOn", "", false},
        {"showRecents", "0", false},
        {"showRecents", "", true},
        {"showRecents", "true", true},
        {"showIndicators", "0", false},
        {"ahSpeed", "0.5", 0.5},
        {"ahSpeed", "-2", -2.0},
        {"ahSpeed", "fast", 1.0},
        {"ahSpeed", "nan", 1.0},
        {"size", "36.5", 36.5},
        {"size", "+64", 64.0},
        {"size", "", 48.0},
        {"magSize", "large", 128.0},
        // Past what a 64-bit whole number holds a value could only reach an undefined conversion.
        {"size", "1e300", 48.0},
        {"size", "-1e300", 48.0},
        {"size", "9.3e18", 48.0},
        {"size", "9.2e18", 9.2e18},
        {"magSize", "inf", 128.0},
        {"magSize", "-inf", 128.0},
        {"size", "nan", 48.0},
        {"ahDelay", "1e300", 0.2},
        {"ahDelay", "0.75", 0.75},
        {"ahDelay", "", 0.2},
        {"effect", "scale", QStringLiteral("scale")},
        {"effect", "suck", QStringLiteral("suck")},
        {"effect", "wobble", QStringLiteral("genie")},
        {"pos", "left", QStringLiteral("left")},
        {"pos", "right", QStringLiteral("right")},
        {"pos", "top", QStringLiteral("bottom")},
        {"pos", "Left", QStringLiteral("bottom")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldValue(row(c.field), QString::fromLatin1(c.out)), c.expected) << c.field << " <- " << c.out;
}

TEST(DockKeys, ReadCommands)
{
    // A key that is not set makes defaults fail, and the echo then supplies the default as text.
    // The caller gets one kind of answer either way, to be read by fieldValue().
    EXPECT_EQ(readCommand(row("mode")), "defaults read com.apple.dock static-only 2>/dev/null||echo '0'");
    EXPECT_EQ(readCommand(row("ahDelay")), "defaults read com.apple.dock autohide-delay 2>/dev/null||echo '0.2'");
    EXPECT_EQ(readCommand(row("effect")), "defaults read com.apple.dock mineffect 2>/dev/null||echo 'genie'");
}

TEST(DockKeys, WriterArgumentTexts)
{
    // Sizes are sent as whole numbers with halves going up: 36.5 gives 37, where rounding to even
    // would give 36. Speed keeps one decimal, so 1.25 becomes 1.3, and delay keeps hundredths, so
    // 0.05 survives. A whole float is still written with its ".0". Text that the shell could act
    // on is put in single quotes, a leading ~ included, while a plain word stays bare.
    const struct {
        const char* tag;
        QVariant value;
        const char* args;
    } cases[] = {
        {"hid", true, "showhidden -bool true"},
        {"ah", false, "autohide -bool false"},
        {"mag", true, "magnification -bool true"},
        {"rec", false, "show-recents -bool false"},
        {"ind", true, "show-process-indicators -bool true"},
        {"mapp", true, "minimize-to-application -bool true"},
        {"s2o", true, "scroll-to-open -bool true"},
        {"spld", true, "enable-spring-load-actions-on-all-items -bool true"},
        {"grpw", false, "expose-group-apps -bool false"},
        {"sz", 48.0, "tilesize -int 48"},
        {"sz", 64.0, "tilesize -int 64"},
        {"sz", 36.5, "tilesize -int 37"},
        {"sz", 35.5, "tilesize -int 36"},
        {"mgsz", 128.4, "largesize -int 128"},
        {"ahs", 0.0, "autohide-time-modifier -float 0.0"},
        {"ahs", 3.0, "autohide-time-modifier -float 3.0"},
        {"ahs", 0.30000000000000004, "autohide-time-modifier -float 0.3"},
        {"ahs", 1.25, "autohide-time-modifier -float 1.3"},
        {"ahd", 0.35000000000000003, "autohide-delay -float 0.35"},
        {"ahd", 0.15000000000000002, "autohide-delay -float 0.15"},
        {"ahd", 0.05, "autohide-delay -float 0.05"},
        {"ahd", 1.0, "autohide-delay -float 1.0"},
        {"pos", QStringLiteral("left"), "orientation -string left"},
        {"eff", QStringLiteral("suck"), "mineffect -string suck"},
        // Only the three choices are offered; anything else must not reach the shell as code.
        {"pos", QStringLiteral("left; touch pwned"), "orientation -string 'left; touch pwned'"},
        {"eff", QStringLiteral("$(reboot)"), "mineffect -string '$(reboot)'"},
        {"pos", QStringLiteral("~/left"), "orientation -string '~/left'"},
        {"eff", QStringLiteral("~root"), "mineffect -string '~root'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeArgs(writtenUnder(c.tag), c.value), QString::fromLatin1(c.args)) << c.tag;
    // The delay writer keeps in the state exactly what it sent.
    EXPECT_EQ(writtenValue(writtenUnder("ahd"), 0.35000000000000003).toDouble(), 0.35);
}

TEST(Snap, EveryEntryInOrderWithTheirRounding)
{
    OperationGate gate;
    DockController dock(gate);
    // Comparing the dumped text pins the order of the entries and the form of the numbers as well
    // as their values: size is 48 without a decimal point, ahSpeed is 1.0 with one.
    EXPECT_EQ(
        dock.snapshotTweaks().dump(),
        R"({"mode":"normal","showHidden":false,"autohideOn":false,"ahSpeed":1.0,"effect":"genie",)"
        R"("pos":"bottom","showRecents":true,"showIndicators":true,"minimizeToApp":false,"size":48,)"
        R"("magnification":false,"magSize":128,"ahDelay":0.2,"scrollToOpen":false,"springLoad":false,)"
        R"("groupWindows":false,"cornerTopLeft":1,"cornerTopRight":1,"cornerBottomLeft":1,"cornerBottomRight":14,)"
        R"("cornerTopLeftModifier":0,"cornerTopRightModifier":0,"cornerBottomLeftModifier":0,)"
        R"("cornerBottomRightModifier":0,"lockSize":false,"lockPosition":false,"lockContents":false,)"
        R"("lockMagnify":false,"lockMagSize":false,"lockEffect":false,"lockAutohide":false,)"
        R"("lockLaunchAnimation":false,"lockMinimizeToApp":false,"lockIndicators":false,"lockRecents":false,)"
        R"("mruSpaces":true,"launchAnimation":true,"noBouncing":false,"singleApp":false,)"
        R"("hoverHighlightStacks":false,"switcherAllDisplays":false})");

    dock.setMode(Mode::minimal);
    // Halves and inexact decimals are used on purpose, as they show whether a value is rounded on
    // its way into the snapshot.
    dock.setSetting(dockKey(DockSetting::size), 36.5);
    dock.setSetting(dockKey(DockSetting::magSize), 35.5);
    dock.setSetting(dockKey(DockSetting::ahDelay), 0.15000000000000002);
    dock.setSetting(dockKey(DockSetting::ahSpeed), 0.30000000000000004);
    dock.setSetting(dockKey(DockSetting::effect), QStringLiteral("suck"));
    dock.setSetting(dockKey(DockSetting::pos), QStringLiteral("left"));
    dock.setSetting(dockKey(DockSetting::groupWindows), true);
    dock.setSetting(dockKey(DockSetting::cornerTopLeftModifier), 1179648.0);
    const Tweaks t = dock.snapshotTweaks();
    // The count shows that setting values replaced entries and added none.
    EXPECT_EQ(t.size(), std::size_t(kDockSettingCount));
    EXPECT_EQ(t["mode"], "minimal");
    // The type is checked apart from the value, since 37 and 37.0 compare equal but are written
    // differently.
    EXPECT_TRUE(t["size"].is_number_integer());
    EXPECT_EQ(t["size"], 37);
    EXPECT_EQ(t["magSize"], 36);
    EXPECT_TRUE(t["ahDelay"].is_number_float());
    EXPECT_EQ(t["ahDelay"].get<double>(), 0.15);
    // The speed is saved as it was set, unlike the delay above, although its writer would send
    // 0.3.
    EXPECT_EQ(t["ahSpeed"].get<double>(), 0.30000000000000004);
    EXPECT_EQ(t["effect"], "suck");
    EXPECT_EQ(t["pos"], "left");
    EXPECT_EQ(t["groupWindows"], true);
    EXPECT_TRUE(t["cornerTopLeftModifier"].is_number_integer());
    EXPECT_EQ(t["cornerTopLeftModifier"], 1179648);
    // The first and last entries keep their places after the changes.
    EXPECT_EQ(t.begin().key(), "mode");
    EXPECT_EQ((--t.end()).key(), "switcherAllDisplays");
}
