// Every settings control through the real QML, against the Dock stand-in.
#include "app/runner/log.h"
#include "tests/screens/screenfixture.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::ScreenFixture;

namespace {

// Where on a settings slider the thumb stands for `value`.
QPoint sliderPoint(ScreenFixture& f, QQuickItem* slider, double value)
{
    // The thumb's centre travels 11 px less than the available width, half of that lost at each
    // end. So `from` lands at leftPadding + 5.5, `to` at leftPadding + availableWidth - 5.5, and
    // the midpoint halfway between. The slider needs `to` different from `from`, or the division
    // has no meaning.
    const double from = slider->property("from").toDouble();
    const double to = slider->property("to").toDouble();
    const double track = slider->property("availableWidth").toDouble() - 11;
    const double x = slider->property("leftPadding").toDouble() + 5.5 + (value - from) / (to - from) * track;
    return f.at(slider, QPointF(x, slider->height() / 2));
}

class Settings : public ::testing::Test {
protected:
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScopedWindow window;
    ScreenFixture f;

    DockController* dock() { return f.screen()->dock(); }
    OperationGate* gate() { return f.screen()->gate(); }
    // Without launchd's kickstart and its wait, which a Mac that keeps the Dock down after a quit adds, and
    // without the items card's read of the Dock once an operation has ended.
    [[nodiscard]] int commandCount() const
    {
        // Matches the tag kick, a tag ending in up2, and it-read. The wait tagged w-up has no
        // trailing 2, so it still counts.
        static const QRegularExpression recovery(QStringLiteral("  CMD\\[(kick|[^\\]]*up2|it-read)\\]"));
        int n = 0;
        // The log is emptied when the fixture is ready, so the count runs from the start of the
        // test body. A test that needs only the later commands has to subtract an earlier count.
        for (const QString& line : ActivityLog::lines())
            n += line.contains(QStringLiteral("  CMD[")) && !recovery.match(line).hasMatch() ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(Settings, BusyLeavesOnlyIconSizeAndTheHeaderWorking)
{
    // With auto-hide and magnification on, the speed, delay and magnified size rows are not locked
    // by their own switches, so only the running operation can hold them back. Setting the fields
    // this way runs no command, which the count of 0 further down relies on.
    dock()->setSetting(dockKey(DockSetting::autohideOn), true);
    dock()->setSetting(dockKey(DockSetting::magnification), true);
    gate()->setOutsideOperation(true);
    ScreenFixture::settle();

    // position_left and effect_scale differ from the current bottom and genie, so a click that got
    // through would show in the fields. position_bottom is clicked after position_left and could
    // put the old value back; the command count catches that case.
    for (const char* name :
         {"recentsSwitch", "indicatorsSwitch", "minimizeToAppSwitch", "hiddenAppsSwitch", "scrollToOpenSwitch",
          "springLoadSwitch", "groupWindowsSwitch", "autoHideSwitch", "magnificationSwitch", "position_left",
          "position_bottom", "effect_scale", "speedSliderReset", "delaySliderReset", "spacerRow", "resetButton",
          "minimalTab", "normalTab"})
        f.click(QString::fromLatin1(name));
    // Each drag runs from 20 px inside the left edge to 20 px inside the right one, a long enough
    // way to change the value if the slider took the press.
    for (const char* name : {"speedSlider", "delaySlider", "magnifiedSizeSlider"}) {
        QQuickItem* slider = f.item(QString::fromLatin1(name));
        f.drag(f.at(slider, {20, slider->height() / 2}), f.at(slider, {slider->width() - 20, slider->height() / 2}), 5);
    }
    // Gives a delayed write time to reach the log before the count is taken.
    ScreenFixture::settle();
    EXPECT_EQ(commandCount(), 0) << ActivityLog::lines().join('\n').toStdString();
    EXPECT_FALSE(f.screen()->dialogs()->confirmOpen());
    // The fields are checked as well as the log: a control could change the model and merely have
    // its write held back, as the icon size does below.
    EXPECT_TRUE(dock()->settings().showRecents);
    EXPECT_EQ(dock()->settings().pos, "bottom");
    EXPECT_EQ(dock()->settings().effect, "genie");
    EXPECT_EQ(dock()->settings().ahSpeed, 1.0);
    EXPECT_EQ(dock()->settings().magSize, 128.0);
    // The 0.3 of a busy control is distinct from the 0.35 of a row whose own switch is off.
    EXPECT_NEAR(f.item("resetButton")->opacity(), 0.3, 0.01);

    // Icon size still moves, but what it chose reaches the Dock only once the operation has ended.
    QQuickItem* size = f.item("iconSizeSlider");
    f.drag(sliderPoint(f, size, 48), sliderPoint(f, size, 40), 4);
    ScreenFixture::settle();
    EXPECT_EQ(f.item("iconSizeSliderValue")->property("text").toString(), "40 px");
    EXPECT_EQ(commandCount(), 0);
    // The key is still absent, so the 40 px exists only on screen so far.
    EXPECT_EQ(home.read("tilesize"), std::nullopt);

    f.click("schemeToggle");
    f.click("logsPill");
    EXPECT_FALSE(f.screen()->dark());
    EXPECT_TRUE(f.screen()->showLogs());

    // Ending the operation releases the held write; nothing else is clicked or moved in between.
    gate()->setOutsideOperation(false);
    ASSERT_TRUE(ScreenFixture::waitForCommands("sz", 1));
    // The wait above returns at the first finished write. This pause lets a second one show up, so
    // the comparison with a list of exactly one command means something.
    ScreenFixture::settle(300ms);
    EXPECT_EQ(ScreenFixture::commands("sz"),
              QStringList{"defaults write com.apple.dock tilesize -int 40 && killall Dock"});
    EXPECT_EQ(home.read("tilesize"), "40");
    // The held write takes its undo snapshot as it runs, not while the operation held it.
    EXPECT_EQ(ScreenFixture::commands("snap").size(), 1);
    // Then it waits for the Dock it restarted.
    ASSERT_TRUE(ScreenFixture::waitForCommands("w-up", 1));
    // The three are the write (sz), its snapshot (snap) and the wait for the Dock (w-up).
    EXPECT_EQ(commandCount(), 3);
}

// A slider let go just as an operation begins (a disabled control drops its press) keeps its value on
// screen, and the Dock gets it once the operation ends.
TEST_F(Settings, ASliderReleasedAsAnOperationBeginsIsWrittenAfterIt)
{
    dock()->setSetting(dockKey(DockSetting::magnification), true);
    ScreenFixture::settle();
    QQuickItem* slider = f.item("magnifiedSizeSlider");
    double chosen = 0;
    int moves = 0;
    // The callback runs after each of the 4 moves, while the button is still down. On the fourth
    // it notes the value and starts the operation, so the release that follows reaches a slider
    // that is already disabled.
    f.drag(sliderPoint(f, slider, 128), sliderPoint(f, slider, 200), 4, [&] {
        if (++moves < 4)
            return;
        chosen = dock()->settings().magSize;
        gate()->setOutsideOperation(true);
    });
    ScreenFixture::settle();
    // Shows that the drag really moved the thumb. The exact value is taken from the model rather
    // than assumed to be 200, since the pointer moves in whole pixels.
    EXPECT_GT(chosen, 128.0);
    EXPECT_EQ(commandCount(), 0);
    EXPECT_EQ(dock()->settings().magSize, chosen);

    gate()->setOutsideOperation(false);
    ASSERT_TRUE(ScreenFixture::waitForCommands("mgsz", 1));
    // The expected command is built from the noted value, cut to a whole number for -int: 200.0
    // would give "largesize -int 200".
    EXPECT_EQ(
        ScreenFixture::commands("mgsz"),
        QStringList{QString("defaults write com.apple.dock largesize -int %1 && killall Dock").arg(qint64(chosen))});
    EXPECT_EQ(dock()->settings().magSize, chosen);
}

TEST_F(Settings, SliderDragShowsEveryStepAndWritesOnceAtTheEnd)
{
    QQuickItem* slider = f.item("iconSizeSlider");
    QQuickItem* value = f.item("iconSizeSliderValue");
    EXPECT_EQ(value->property("text").toString(), "48 px");
    QStringList shown;
    // Going from 48 to 64 in 8 moves is about 2 px of icon size a move. The label is read after
    // each move, so it has to follow the thumb without waiting for the release.
    f.drag(sliderPoint(f, slider, 48), sliderPoint(f, slider, 64), 8, [&] {
        shown.append(value->property("text").toString());
        EXPECT_TRUE(ScreenFixture::commands("sz").isEmpty()) << "nothing is written while the thumb moves";
    });
    EXPECT_EQ(shown.last(), "64 px");
    // The last label is checked before this call, because removing duplicates keeps first
    // occurrences and could change which entry is last. Eight moves can give up to 8 labels; 6 are
    // enough, which leaves room for pixel rounding.
    shown.removeDuplicates();
    EXPECT_GE(shown.size(), 6) << shown.join(", ").toStdString();
    ASSERT_TRUE(ScreenFixture::waitForCommands("sz", 1));
    ScreenFixture::settle(300ms);
    EXPECT_EQ(ScreenFixture::commands("sz"),
              QStringList{"defaults write com.apple.dock tilesize -int 64 && killall Dock"});
    EXPECT_EQ(dock()->settings().size, 64.0);
    EXPECT_EQ(home.read("tilesize"), "64");
    EXPECT_EQ(window->drags, 0) << "the slider takes its drag; the window stays";
}

TEST_F(Settings, ThumbsClampWhileTheTextShowsTheField)
{
    // One value lies below its slider's range and the other above it: 10 against a minimum of 16,
    // and 300 past the maximum.
    dock()->setSetting(dockKey(DockSetting::size), 10);
    dock()->setSetting(dockKey(DockSetting::magnification), true);
    dock()->setSetting(dockKey(DockSetting::magSize), 300);
    ScreenFixture::settle();
    QQuickItem* size = f.item("iconSizeSlider");
    QQuickItem* mag = f.item("magnifiedSizeSlider");
    // The slider holds 16 while the field stays 10, and the label reads the field. Position is the
    // fraction of the track, so 0 and 1 are its two ends.
    EXPECT_EQ(size->property("value").toDouble(), 16.0);
    EXPECT_EQ(size->property("position").toDouble(), 0.0);
    EXPECT_EQ(f.item("iconSizeSliderValue")->property("text").toString(), "10 px");
    EXPECT_EQ(mag->property("position").toDouble(), 1.0);
    EXPECT_EQ(f.item("magnifiedSizeSliderValue")->property("text").toString(), "300 px");
    // The clamped values must not be written back: merely showing an out-of-range setting leaves
    // the Dock's own value alone.
    EXPECT_EQ(commandCount(), 0);
}

TEST_F(Settings, SwitchedOffRowsFadeAndIgnoreInput)
{
    // Auto-hide off locks the speed and delay rows, magnification off locks the magnified size
    // row. Neither call runs a command.
    dock()->setSetting(dockKey(DockSetting::autohideOn), false);
    dock()->setSetting(dockKey(DockSetting::magnification), false);
    ScreenFixture::settle();
    for (const char* slot : {"speedSliderSlot", "delaySliderSlot", "magnifiedSizeSliderSlot"})
        EXPECT_NEAR(f.item(QString::fromLatin1(slot))->opacity(), 0.35, 0.01) << slot;
    // The row that holds the switch itself must not fade with its block, or auto-hide could not be
    // turned on again.
    EXPECT_NEAR(f.item("autoHideSwitchSlot")->opacity(), 1.0, 0.01);
    EXPECT_EQ(f.item("speedSliderReset")->property("color").value<QColor>().rgba(), 0xFF48484Au);

    for (const char* name : {"speedSlider", "delaySlider", "magnifiedSizeSlider"}) {
        QQuickItem* slider = f.item(QString::fromLatin1(name));
        f.drag(f.at(slider, {20, slider->height() / 2}), f.at(slider, {slider->width() - 20, slider->height() / 2}), 5);
    }
    // The reset buttons belong to the locked rows too; the same speed reset is clicked again
    // below, once auto-hide is on, and then it does run.
    f.click("speedSliderReset");
    f.click("delaySliderReset");
    ScreenFixture::settle();
    EXPECT_EQ(commandCount(), 0);
    EXPECT_EQ(dock()->settings().ahSpeed, 1.0);
    EXPECT_EQ(dock()->settings().ahDelay, 0.2);
    EXPECT_EQ(dock()->settings().magSize, 128.0);

    // "Enable auto-hide" stays usable and brings the block back.
    f.click("autoHideSwitch");
    ASSERT_TRUE(ScreenFixture::waitForCommands("ah", 1));
    EXPECT_EQ(ScreenFixture::commands("ah"),
              QStringList{"defaults write com.apple.dock autohide -bool true && killall Dock"});
    EXPECT_TRUE(dock()->settings().autohideOn);
    // Lets the fade back to full opacity finish before it is measured.
    ScreenFixture::settle();
    EXPECT_NEAR(f.item("speedSliderSlot")->opacity(), 1.0, 0.01);
    f.click("speedSliderReset");
    ASSERT_TRUE(ScreenFixture::waitForCommands("rAHS", 1));
    // The toast is polled for because it may appear after the command's output line is logged.
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->toasts()->message() == "Speed reset"; }));
}

TEST_F(Settings, MinimalModeLocksRecentsAndTheSpacerRowOnly)
{
    // Sets the mode on the model directly and runs no command, unlike a click on the minimal tab,
    // which makes the gate busy and goes through a real switch.
    dock()->setMode(Mode::minimal);
    ScreenFixture::settle();
    EXPECT_NEAR(f.item("recentsSwitchSlot")->opacity(), 0.35, 0.01);
    EXPECT_NEAR(f.item("spacerRowSlot")->opacity(), 0.35, 0.01);
    EXPECT_NEAR(f.item("indicatorsSwitchSlot")->opacity(), 1.0, 0.01);

    f.click("recentsSwitch");
    f.click("spacerRow");
    // The info button is locked along with the spacer row, so its popup must not open either.
    f.click("spacerInfoButton");
    ScreenFixture::settle();
    EXPECT_EQ(commandCount(), 0);
    EXPECT_TRUE(dock()->settings().showRecents);
    // A closed popup's items are not in the window, so a null result passes as well as a hidden
    // item.
    EXPECT_FALSE(f.find("spacerInfoClose") && f.find("spacerInfoClose")->isVisible());

    f.click("indicatorsSwitch");
    ASSERT_TRUE(ScreenFixture::waitForCommands("ind", 1));
    EXPECT_EQ(ScreenFixture::commands("ind"),
              QStringList{"defaults write com.apple.dock show-process-indicators -bool false && killall Dock"});
    EXPECT_EQ(home.read("show-process-indicators"), "0");
}

TEST_F(Settings, SelectorsWriteTheirValueEvenWhenAlreadySelected)
{
    // bottom is already the current position, yet the click must still write it and restart the
    // Dock.
    f.click("position_bottom");
    ASSERT_TRUE(ScreenFixture::waitForCommands("pos", 1));
    EXPECT_EQ(ScreenFixture::commands("pos"),
              QStringList{"defaults write com.apple.dock orientation -string bottom && killall Dock"});
    EXPECT_EQ(home.read("orientation"), "bottom");

    f.click("position_left");
    // Commands stay in the log, so the wait is for 2 under this tag: the earlier bottom and this
    // left.
    ASSERT_TRUE(ScreenFixture::waitForCommands("pos", 2));
    EXPECT_EQ(dock()->settings().pos, "left");
    EXPECT_TRUE(f.item("position_left")->property("selected").toBool());
    EXPECT_EQ(home.read("orientation"), "left");

    f.click("effect_suck");
    ASSERT_TRUE(ScreenFixture::waitForCommands("eff", 1));
    EXPECT_EQ(dock()->settings().effect, "suck");
    EXPECT_EQ(home.read("mineffect"), "suck");
}

TEST_F(Settings, ResetAsksFirstAndAClickOutsideRunsNothing)
{
    f.click("resetButton");
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("confirmAccept") && f.find("confirmAccept")->isVisible(); }));
    EXPECT_EQ(f.screen()->dialogs()->confirmTitle(), "Reset Dock?");
    EXPECT_EQ(f.item("confirmAccept")->property("label").toString(), "Reset");
    // Lets the dialog finish opening, so that the click near the window's corner meets it fully
    // open and falls outside it.
    ScreenFixture::settle();
    f.clickAt(QPoint(5, 5));
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !f.screen()->dialogs()->confirmOpen(); }));
    ScreenFixture::settle();
    // Closing the dialog must leave no operation begun, as well as no command run.
    EXPECT_FALSE(gate()->busy());
    EXPECT_EQ(commandCount(), 0);
}

TEST_F(Settings, SpacerRowAddsASpacerTile)
{
    f.click("spacerRow");
    ASSERT_TRUE(ScreenFixture::waitForCommands("spc", 1));
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->toasts()->message() == "Spacer added"; }));
    // A missing key becomes an empty string, so the check fails with an ordinary message instead
    // of throwing.
    EXPECT_TRUE(home.read("persistent-apps").value_or(QString()).contains("spacer-tile"));
}

TEST_F(Settings, MinimalTabSwitchesAndTheTabsRestWhileTheDockSettles)
{
    f.click("normalTab");
    ScreenFixture::settle(200ms);
    EXPECT_EQ(commandCount(), 0) << "the selected tab does not react";

    f.click("minimalTab");
    // Checked straight after the click, with no wait: the gate and the labels have to change at
    // once, before the switch has done its work.
    EXPECT_TRUE(gate()->busy());
    EXPECT_EQ(f.item("modeTitle")->property("text").toString(), "Switching…");
    EXPECT_EQ(f.item("modeSubtitle")->property("text").toString(), "Please wait…");
    EXPECT_TRUE(f.item("modeSpinner")->isVisible());
    // The switch ends in two phases. First the gate frees and the mode changes, while the subtitle
    // still says the Dock is settling; only when stabilizing ends does the subtitle describe the
    // mode. The 20 s limit replaces the default of 10 s.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !gate()->busy(); }, 20s));
    EXPECT_EQ(dock()->mode(), Mode::minimal);
    EXPECT_EQ(f.item("modeTitle")->property("text").toString(), "Minimal Mode");
    EXPECT_EQ(f.item("modeSubtitle")->property("text").toString(), "Dock is settling — please wait…");
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.state().value("staticOnly").toBool(); }));

    // The switch has already logged commands, so the click is judged by the difference from this
    // count and not by zero.
    const int before = commandCount();
    f.click("normalTab");
    ScreenFixture::settle(200ms);
    EXPECT_FALSE(gate()->busy());
    EXPECT_EQ(commandCount(), before) << "no switch while the Dock settles";
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !dock()->stabilizing(); }, 6s));
    EXPECT_EQ(f.item("modeSubtitle")->property("text").toString(), "Only running apps are visible");
}

// The Advanced card by pointer: closed at first; each lock and behaviour switch, and a corner's menu, write their
// key with the type a Mac reads; while an operation runs a corner opens no menu.
TEST_F(Settings, TheAdvancedCardOpensAndEachOfItsControlsWritesItsKey)
{
    EXPECT_EQ(f.find("lockSizeSwitch"), nullptr) << "closed until asked for";
    f.click("advancedToggle");
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("lockSizeSwitch") && f.find("lockSizeSwitch")->isVisible(); }));
    // The open card makes the page taller than the window: a control is brought into view (as the focus brings
    // it) before the click.
    const auto clickShown = [&](const char* name) {
        f.item(QString::fromLatin1(name))->forceActiveFocus();
        ScreenFixture::settle();
        f.click(QString::fromLatin1(name));
    };

    // Each row gives the switch, the key it writes, and the value and type to read back after one
    // click. mruSpacesSwitch is the one that expects "0", as its click turns the setting off; the
    // other three turn theirs on.
    const struct {
        const char* control;
        const char* key;
        const char* value;
        const char* type;
    } cases[] = {
        {"lockSizeSwitch", "size-immutable", "1", "boolean"},
        {"lockContentsSwitch", "contents-immutable", "1", "boolean"},
        {"mruSpacesSwitch", "mru-spaces", "0", "boolean"},
        {"noBouncingSwitch", "no-bouncing", "1", "boolean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        clickShown(c.control);
        // The value comes back as text, so "1" alone could be a number or a string as well; the
        // separate type check tells them apart.
        EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.read(QString::fromLatin1(c.key)) == c.value; }));
        EXPECT_EQ(home.readType(QString::fromLatin1(c.key)).value_or(QString()), c.type);
    }

    clickShown("bottomLeftCorner");
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("cornerAction_4") && f.find("cornerAction_4")->isVisible(); }));
    ScreenFixture::settle(); // the menu finds its place inside the window
    f.click("cornerAction_4");
    // The number in the item's name is the value written: cornerAction_4 stores 4, which the
    // corner's button shows as "Desktop".
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.read("wvous-bl-corner") == QStringLiteral("4"); }));
    EXPECT_EQ(home.readType("wvous-bl-corner").value_or(QString()), "integer");
    EXPECT_EQ(f.item("bottomLeftCorner")->property("actionText").toString(), "Desktop");
    // The menu has to be gone before the busy check below, which looks for the same cornerAction_4
    // and would otherwise find this one still open.
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return !f.find("cornerAction_4") || !f.find("cornerAction_4")->isVisible(); }));

    gate()->setOutsideOperation(true);
    ScreenFixture::settle();
    clickShown("topRightCorner");
    EXPECT_TRUE(!f.find("cornerAction_4") || !f.find("cornerAction_4")->isVisible()) << "no menu while busy";
    EXPECT_FALSE(f.item("noBouncingSwitch")->isEnabled());
    gate()->setOutsideOperation(false);
}
