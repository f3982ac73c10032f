// Every control through the accessibility interface, driven as the platform bridge (AT-SPI on Linux)
// drives it, and through the keyboard alone; the effect checked on the Dock stand-in.
#include "app/runner/log.h"
#include "app/screens/looks/palette.h"
#include "app/screens/models/settingsrows.h"
#include "app/screens/models/sliderinput.h"
#include "tests/presetscreens/presetfixture.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::ScreenFixture;

namespace {

QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Depth first from the window, as a screen reader walks the tree; hidden parts left out.
void walk(QAccessibleInterface* node, QList<QAccessibleInterface*>& out)
{
    if (!node || node->state().invisible)
        return;
    out.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out);
}

// What a user can act on: an action besides taking the focus, a value or text to set. Scroll bars are
// left out: the page scrolls to whichever control takes the focus.
bool actionable(QAccessibleInterface* a)
{
    if (a->role() == QAccessible::ScrollBar)
        return false;
    if (a->valueInterface() || a->editableTextInterface())
        return true;
    if (QAccessibleActionInterface* actions = a->actionInterface()) {
        for (const QString& name : actions->actionNames()) {
            if (name != QAccessibleActionInterface::setFocusAction())
                return true;
        }
    }
    return false;
}

// The enabled controls of the window as the accessibility tree shows them, popups included.
QList<QQuickItem*> accessibleControls(QQuickView& view)
{
    QList<QAccessibleInterface*> all;
    walk(accessible(&view), all);
    QList<QQuickItem*> controls;
    for (QAccessibleInterface* a : all) {
        auto* item = qobject_cast<QQuickItem*>(a->object());
        if (item && item->isEnabled() && actionable(a) && !controls.contains(item))
            controls.append(item);
    }
    return controls;
}

// Whether the item's middle shows: inside the window and every clipping ancestor (a scrolled page).
bool inView(QQuickItem* item)
{
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), item->window()->size()).contains(middle))
        return false;
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (p->clip() && !p->mapRectToScene(p->boundingRect()).contains(middle))
            return false;
    }
    return true;
}

// Whether `b` comes after `a` in reading order: further down the window, or further right along a line.
bool readsAfter(QQuickItem* a, QQuickItem* b)
{
    const QRectF ra = a->mapRectToScene(a->boundingRect());
    const QRectF rb = b->mapRectToScene(b->boundingRect());
    const bool nextLine = rb.top() >= ra.center().y();
    const bool sameLineRight = rb.top() < ra.bottom() && rb.bottom() > ra.top() && rb.left() >= ra.left();
    return nextLine || sameLineRight;
}

struct TabWalk {
    QList<QQuickItem*> chain; // the items Tab gives the focus to, in order, once round
    QStringList backwards;    // steps against reading order, the one round the end included
    QStringList outOfSight;   // items that were not in view once they had the focus
};

// Tab from where the focus is now until it comes round again. Each step is judged as it happens,
// the page scrolled as it then is.
TabWalk walkTabs(QQuickView& view)
{
    TabWalk walk;
    QQuickItem* previous = view.activeFocusItem();
    for (int i = 0; i < 400; ++i) {
        QTest::keyClick(&view, Qt::Key_Tab);
        QQuickItem* focused = view.activeFocusItem();
        if (!focused || walk.chain.contains(focused))
            break;
        if (previous && !readsAfter(previous, focused))
            walk.backwards.append(previous->objectName() + QStringLiteral(" → ") + focused->objectName());
        if (!inView(focused))
            walk.outOfSight.append(focused->objectName());
        walk.chain.append(focused);
        previous = focused;
    }
    return walk;
}

QString describe(QQuickItem* item)
{
    const QAccessibleInterface* a = accessible(item);
    return item->objectName() + QStringLiteral(" (") + (a ? a->text(QAccessible::Name) : QString()) +
           QStringLiteral(")");
}

// The ring drawn around a focused control, or null.
QQuickItem* focusRing(QQuickItem* control)
{
    for (QQuickItem* child : control->childItems()) {
        if (QByteArray(child->metaObject()->className()).startsWith("FocusRing"))
            return child;
        if (!QByteArray(child->metaObject()->className()).startsWith("QQuickMouseArea")) {
            if (QQuickItem* ring = focusRing(child))
                return ring;
        }
    }
    return nullptr;
}

bool inside(QQuickItem* item, QQuickItem* scope)
{
    for (QQuickItem* p = item; p; p = p->parentItem()) {
        if (p == scope)
            return true;
    }
    return false;
}

// Checks that Tab reaches every control the accessibility tree offers inside `scope` (an open modal
// dialog keeps the focus inside itself), in reading order, each showing the focus ring while it has
// the focus, and that Shift+Tab walks back.
void expectTabReachesEveryControl(ScreenFixture& f, const char* where, QQuickItem* scope)
{
    QList<QQuickItem*> controls = accessibleControls(f.view());
    controls.removeIf([&](QQuickItem* c) { return !inside(c, scope); });
    ASSERT_GE(controls.size(), 3) << where;
    // From a control on, so that the walk goes once round: the step round the end is then the only
    // one that goes back up.
    QTest::keyClick(&f.view(), Qt::Key_Tab);
    const TabWalk walk = walkTabs(f.view());
    const QList<QQuickItem*>& chain = walk.chain;
    ASSERT_GE(chain.size(), 3) << where;
    for (QQuickItem* control : controls)
        EXPECT_TRUE(chain.contains(control)) << where << ": Tab never reaches " << describe(control).toStdString();
    for (QQuickItem* item : chain)
        EXPECT_TRUE(inside(item, scope)) << where << ": Tab leaves for " << describe(item).toStdString();
    EXPECT_LE(walk.backwards.size(), 1) << where
                                        << ": against reading order: " << walk.backwards.join(", ").toStdString();
    EXPECT_TRUE(walk.outOfSight.isEmpty())
        << where << ": focused out of sight: " << walk.outOfSight.join(", ").toStdString();

    for (QQuickItem* item : chain) {
        if (item->inherits("QQuickTextField"))
            continue; // its outline turns to the accent while it has the focus
        QQuickItem* ring = focusRing(item);
        EXPECT_NE(ring, nullptr) << where << ": no focus ring on " << describe(item).toStdString();
    }
    // The ring of the focused control shows; the others do not.
    QQuickItem* focused = f.view().activeFocusItem();
    ASSERT_NE(focused, nullptr);
    for (QQuickItem* item : chain) {
        if (QQuickItem* ring = focusRing(item)) {
            EXPECT_EQ(ring->isVisible(), item == focused) << where << ": " << describe(item).toStdString();
        }
    }

    QTest::keyClick(&f.view(), Qt::Key_Tab);
    QTest::keyClick(&f.view(), Qt::Key_Tab);
    QQuickItem* second = f.view().activeFocusItem();
    QTest::keyClick(&f.view(), Qt::Key_Tab);
    QTest::keyClick(&f.view(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(f.view().activeFocusItem(), second) << where << ": Shift+Tab goes back";
}

bool perform(QQuickItem* item, const QString& action)
{
    QAccessibleInterface* a = item ? accessible(item) : nullptr;
    if (!a || !a->actionInterface() || !a->actionInterface()->actionNames().contains(action)) {
        ADD_FAILURE() << (item ? item->objectName().toStdString() : "(none)") << " offers no " << action.toStdString();
        return false;
    }
    a->actionInterface()->doAction(action);
    QCoreApplication::processEvents();
    return true;
}

const QString kPress = QAccessibleActionInterface::pressAction();
const QString kToggle = QAccessibleActionInterface::toggleAction();
const QString kIncrease = QAccessibleActionInterface::increaseAction();
const QString kFocus = QAccessibleActionInterface::setFocusAction();

int commandCount()
{
    int n = 0;
    for (const QString& line : ActivityLog::lines())
        n += line.contains(QStringLiteral("  CMD[")) ? 1 : 0;
    return n;
}

class Accessibility : public ::testing::Test {
protected:
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScopedWindow window;
    // As tall as a 1366 × 768 laptop leaves it: the page and the edit dialog scroll.
    ScreenFixture f{724};

    DockController* dock() { return f.screen()->dock(); }
    OperationGate* gate() { return f.screen()->gate(); }
    const QList<Preset>& presets() { return f.screen()->presets()->presets(); }
    QQuickItem* item(const char* name) { return f.item(QString::fromLatin1(name)); }
    bool checked(const char* name) { return accessible(item(name))->state().checked; }
    // Whether the item is on screen; a popup's items leave the window when it closes.
    bool shown(const char* name)
    {
        QQuickItem* i = f.find(QString::fromLatin1(name));
        return i && i->isVisible();
    }
};

} // namespace

// A switch's Toggle and Press, a selector segment, the spacer row, a slider set through the value
// interface and one stepped through Increase: each writes once, and what the control shows is the Dock.
TEST_F(Accessibility, EverySettingsControlWritesOnceAsAClickDoes)
{
    dock()->setSetting(dockKey(DockSetting::autohideOn), true);
    ScreenFixture::settle();
    struct Case {
        const char* control;
        std::function<void(QQuickItem*)> act;
        const char* tag;
        const char* key;
        const char* dockValue;
    };
    const auto action = [](const QString& name) { return [name](QQuickItem* i) { perform(i, name); }; };
    const auto setValue = [](double v) {
        return [v](QQuickItem* i) { accessible(i)->valueInterface()->setCurrentValue(v); };
    };
    const Case cases[] = {
        {"recentsSwitch", action(kToggle), "rec", "show-recents", "0"},
        {"recentsSwitch", action(kPress), "rec", "show-recents", "1"},
        {"hiddenAppsSwitch", action(kPress), "hid", "showhidden", "1"},
        {"position_left", action(kPress), "pos", "orientation", "left"},
        {"effect_scale", action(kPress), "eff", "mineffect", "scale"},
        {"iconSizeSlider", setValue(64), "sz", "tilesize", "64"},
        {"delaySlider", setValue(0.5), "ahd", "autohide-delay", "0.5"},
        {"magnifiedSizeSlider", setValue(200), "mgsz", "largesize", nullptr}, // magnification is off: refused
        {"speedSlider", action(kIncrease), "ahs", "autohide-time-modifier", "1.1"},
        {"speedSliderReset", action(kPress), "rAHS", "autohide-time-modifier", nullptr}, // deleted
        {"spacerRow", action(kPress), "spc", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.tag);
        const QString tag = QString::fromLatin1(c.tag);
        const int before = int(ScreenFixture::commands(tag).size());
        QQuickItem* control = item(c.control);
        c.act(control);
        const bool refused = c.key && !c.dockValue && QByteArray(c.tag) != "rAHS";
        if (refused) {
            ScreenFixture::settle(std::chrono::milliseconds(SliderInput::kQuietTime + 200));
            EXPECT_EQ(ScreenFixture::commands(tag).size(), before);
            EXPECT_EQ(control->property("value").toDouble(), 128.0) << "the slider shows the state again";
            continue;
        }
        ASSERT_TRUE(ScreenFixture::waitForCommands(tag, before + 1, 10s));
        ScreenFixture::settle(std::chrono::milliseconds(SliderInput::kQuietTime + 200));
        EXPECT_EQ(ScreenFixture::commands(tag).size(), before + 1) << "written once";
        if (c.key && c.dockValue) {
            EXPECT_EQ(home.read(QString::fromLatin1(c.key)).value_or(QString()), c.dockValue);
        }
        if (c.key && !c.dockValue) {
            EXPECT_EQ(home.read(QString::fromLatin1(c.key)), std::nullopt);
        }
    }
    EXPECT_TRUE(checked("recentsSwitch"));
    EXPECT_TRUE(dock()->settings().showRecents);
    EXPECT_TRUE(checked("hiddenAppsSwitch"));
    EXPECT_EQ(dock()->settings().size, 64.0);
    EXPECT_EQ(accessible(item("iconSizeSlider"))->valueInterface()->currentValue().toDouble(), 64.0);
    EXPECT_TRUE(accessible(item("position_left"))->state().checked);
    EXPECT_TRUE(home.read("persistent-apps").value_or(QString()).contains("spacer-tile"));
}

// Toggle, which readers offer on whatever reports a checked state, acts as a click on every such control
// of the page: what it reports changes, and a second Toggle brings it back (a selector's segment,
// once chosen, stays chosen).
TEST_F(Accessibility, ToggleOnEveryCheckableControlChangesWhatItReports)
{
    perform(item("advancedToggle"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("lockSizeSwitch"); }));
    QList<QAccessibleInterface*> all;
    walk(accessible(&f.view()), all);
    QList<QQuickItem*> checkable;
    for (QAccessibleInterface* a : all) {
        auto* item = qobject_cast<QQuickItem*>(a->object());
        if (item && item->isEnabled() && a->state().checkable && a->actionInterface() &&
            a->actionInterface()->actionNames().contains(kToggle))
            checkable.append(item);
    }
    // The Advanced card's header last: closed, the card lets go of its rows.
    std::stable_partition(checkable.begin(), checkable.end(),
                          [](QQuickItem* item) { return item->objectName() != "advancedToggle"; });
    QStringList flipped;
    for (QQuickItem* item : checkable) {
        SCOPED_TRACE(describe(item).toStdString());
        const bool radio = accessible(item)->role() == QAccessible::RadioButton;
        const bool before = accessible(item)->state().checked;
        if (radio && before)
            continue;
        for (const bool expected : {!before, before}) {
            perform(item, kToggle);
            EXPECT_TRUE(ScreenFixture::waitUntil([&] { return accessible(item)->state().checked == expected; }, 5s));
            if (radio)
                break;
        }
        flipped.append(item->objectName());
    }
    // Nine settings switches and "Keep undo history", the Logs pill, and every segment but the effect chosen at
    // first (bottom is chosen again once left has been); the Advanced card's header, each lock and behaviour.
    QStringList expected = {"advancedToggle",      "autoHideSwitch",      "effect_scale",       "effect_suck",
                            "groupWindowsSwitch",  "hiddenAppsSwitch",    "indicatorsSwitch",   "logsPill",
                            "magnificationSwitch", "minimizeToAppSwitch", "position_bottom",    "position_left",
                            "position_right",      "recentsSwitch",       "scrollToOpenSwitch", "springLoadSwitch",
                            "undoHistorySwitch"};
    for (const SettingRow& row : settingRows()) {
        if (row.card == RowCard::Locks || row.card == RowCard::Behaviour)
            expected.append(QString::fromLatin1(row.name));
    }
    expected.sort();
    flipped.sort();
    EXPECT_EQ(flipped.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.read("size-immutable") == QStringLiteral("0"); }))
        << "each lock toggled on and off again";
}

// A locked or faded row's control answers its actions with nothing, and shows the Dock's state.
// The picture's corners say what they do; their menu's choices answer Press as a click does, write the corner with
// its type, combine the keys held, and show a retired action a Mac still holds without offering it.
TEST_F(Accessibility, HotCornersSayWhatTheyDoAndTheirMenuWritesEachChoice)
{
    perform(item("advancedToggle"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("topLeftCorner"); }));
    const auto name = [&](const char* corner) { return accessible(item(corner))->text(QAccessible::Name); };
    const auto writes = [] { return ScreenFixture::commands("adv").filter(QStringLiteral("defaults write")); };
    EXPECT_EQ(name("topLeftCorner"), "Top-left hot corner: None");
    EXPECT_EQ(name("bottomRightCorner"), "Bottom-right hot corner: Quick Note") << "the Dock's default";

    perform(item("topLeftCorner"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("cornerAction_13"); }));
    EXPECT_EQ(f.find("cornerAction_7"), nullptr) << "a retired action is not offered";
    EXPECT_EQ(f.find("cornerAction_0"), nullptr) << "nor the Dock's own None";
    perform(item("cornerAction_13"), kPress);
    perform(item("cornerKey_1048576"), kPress);
    perform(item("cornerKey_131072"), kToggle);
    // Each write as it was chosen, and the Dock holds the last; a write that meets a Dock still restarting from the
    // one before is read back, which the log shows as a read.
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return writes().size() == 3; }));
    EXPECT_EQ(writes(), (QStringList{"defaults write com.apple.dock wvous-tl-corner -int 13 && killall Dock",
                                     "defaults write com.apple.dock wvous-tl-modifier -int 1048576 && killall Dock",
                                     "defaults write com.apple.dock wvous-tl-modifier -int 1179648 && killall Dock"}));
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.read("wvous-tl-modifier") == QStringLiteral("1179648"); }));
    EXPECT_TRUE(accessible(item("cornerKey_131072"))->state().checked);
    EXPECT_EQ(name("topLeftCorner"), "Top-left hot corner: Lock screen, with Shift+Command held");
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !shown("cornerAction_13"); }));

    // A Mac that still holds Dashboard on a corner.
    dock()->setSetting(dockKey(DockSetting::cornerTopRight), 7.0);
    ScreenFixture::settle();
    EXPECT_EQ(name("topRightCorner"), "Top-right hot corner: Dashboard");
    perform(item("topRightCorner"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("cornerAction_7"); }));
    EXPECT_TRUE(accessible(item("cornerAction_7"))->state().checked);
    EXPECT_EQ(accessible(item("cornerAction_7"))->text(QAccessible::Name), "Dashboard (no longer in macOS)");
    perform(item("cornerAction_7"), kPress);
    perform(item("cornerAction_2"), kPress);
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.read("wvous-tr-corner") == QStringLiteral("2"); }));
    EXPECT_EQ(writes().filter("wvous-tr-corner"),
              QStringList{"defaults write com.apple.dock wvous-tr-corner -int 2 && killall Dock"})
        << "Dashboard is never written";
    EXPECT_EQ(f.find("cornerAction_7"), nullptr) << "once left, Dashboard is gone from the menu";
}

TEST_F(Accessibility, LockedControlsWriteNothingAndKeepShowingTheDock)
{
    dock()->setMode(Mode::minimal);
    dock()->setSetting(dockKey(DockSetting::autohideOn), false);
    ScreenFixture::settle();
    perform(item("recentsSwitch"), kToggle);
    perform(item("recentsSwitch"), kPress);
    perform(item("spacerRow"), kPress);
    perform(item("speedSliderReset"), kPress);
    accessible(item("speedSlider"))->valueInterface()->setCurrentValue(3.0);
    ScreenFixture::settle(std::chrono::milliseconds(SliderInput::kQuietTime + 200));
    EXPECT_EQ(commandCount(), 0) << ActivityLog::lines().join('\n').toStdString();
    EXPECT_TRUE(checked("recentsSwitch"));
    EXPECT_EQ(item("speedSlider")->property("value").toDouble(), 1.0);
    EXPECT_EQ(dock()->settings().ahSpeed, 1.0);
}

// The keyboard alone: Tab everywhere, Space and Return act, arrows write once when they stop.
TEST_F(Accessibility, KeyboardReachesAndWorksEveryControl)
{
    dock()->setSetting(dockKey(DockSetting::autohideOn), true);
    ScreenFixture::settle();
    item("advancedToggle")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Space);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("topLeftCorner"); }));
    ScreenFixture::settle(); // the page lays out its taller column
    expectTabReachesEveryControl(f, "main page", f.view().contentItem());

    // A corner's menu: Space opens it, Tab reaches its choices, Space chooses, Escape gives the focus back.
    item("topLeftCorner")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Return);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("cornerAction_13"); }));
    for (int i = 0; i < 30 && f.view().activeFocusItem() != f.find("cornerAction_13"); ++i)
        QTest::keyClick(&f.view(), Qt::Key_Tab);
    ASSERT_EQ(f.view().activeFocusItem(), f.find("cornerAction_13"));
    QTest::keyClick(&f.view(), Qt::Key_Space);
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.read("wvous-tl-corner") == QStringLiteral("13"); }));
    EXPECT_EQ(f.view().activeFocusItem(), f.find("cornerAction_13")) << "the focus stays on the chosen chip";
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !shown("cornerAction_13"); }));
    EXPECT_EQ(f.view().activeFocusItem(), item("topLeftCorner"));

    item("hiddenAppsSwitch")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Space);
    ASSERT_TRUE(ScreenFixture::waitForCommands("hid", 1));
    QTest::keyClick(&f.view(), Qt::Key_Return);
    ASSERT_TRUE(ScreenFixture::waitForCommands("hid", 2));
    EXPECT_EQ(ScreenFixture::commands("hid").size(), 2);
    EXPECT_EQ(home.read("showhidden").value_or(QString()), "0");

    item("position_right")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Return);
    ASSERT_TRUE(ScreenFixture::waitForCommands("pos", 1));
    EXPECT_EQ(home.read("orientation").value_or(QString()), "right");

    // Arrow keys show every step and write once, after the last.
    QQuickItem* size = item("iconSizeSlider");
    size->forceActiveFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&f.view(), Qt::Key_Right);
        EXPECT_TRUE(ScreenFixture::commands("sz").isEmpty()) << "nothing is written while the keys move it";
    }
    QTest::keyClick(&f.view(), Qt::Key_Left);
    const double chosen = dock()->settings().size;
    EXPECT_GT(chosen, 48.0);
    EXPECT_EQ(f.item("iconSizeSliderValue")->property("text").toString(), QString::number(int(chosen)) + " px");
    ASSERT_TRUE(ScreenFixture::waitForCommands("sz", 1));
    ScreenFixture::settle(std::chrono::milliseconds(SliderInput::kQuietTime + 200));
    EXPECT_EQ(ScreenFixture::commands("sz"),
              QStringList{QString("defaults write com.apple.dock tilesize -int %1 && killall Dock").arg(int(chosen))});
    EXPECT_EQ(home.read("tilesize").value_or(QString()), QString::number(int(chosen)));
    EXPECT_EQ(window->drags, 0);

    // Escape closes the spacer dialog; Ctrl+W hides the window as its close dot does.
    item("spacerInfoButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Space);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("spacerInfoClose"); }));
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !shown("spacerInfoClose"); }));
    QTest::keyClick(&f.view(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window->closes, 1);
}

TEST_F(Accessibility, CtrlQQuits)
{
    QTimer::singleShot(0, &f.view(), [&] { QTest::keyClick(&f.view(), Qt::Key_Q, Qt::ControlModifier); });
    bool timedOut = false;
    QTimer::singleShot(5000, [&] {
        timedOut = true;
        QCoreApplication::exit(2);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

// The header, the footer, the log pane, the reset question and the mode tabs through their actions.
TEST_F(Accessibility, TheRestOfTheWindowAnswersItsActions)
{
    const bool dark = f.screen()->dark();
    perform(item("schemeToggle"), kPress);
    EXPECT_EQ(f.screen()->dark(), !dark);
    perform(item("minimizeDot"), kPress);
    EXPECT_EQ(window->minimizes, 1);
    perform(item("closeDot"), kPress);
    EXPECT_EQ(window->closes, 1);

    perform(item("logsPill"), kPress);
    EXPECT_TRUE(f.screen()->showLogs());
    test::await(ActivityLog::write(QStringLiteral("a line")));
    perform(item("clearLogs"), kPress);
    EXPECT_TRUE(ScreenFixture::waitUntil([] { return ActivityLog::lines().isEmpty(); }));
    perform(item("logsPill"), kToggle);
    EXPECT_FALSE(f.screen()->showLogs());

    // The footer link reaches the opener; with none on PATH that says so.
    QTemporaryDir emptyPath;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    perform(item("makerLink"), kPress);
    const bool toast = ScreenFixture::waitUntil([&] { return !f.screen()->toasts()->message().isEmpty(); });
    qputenv("PATH", oldPath);
    ASSERT_TRUE(toast);
    EXPECT_EQ(f.screen()->toasts()->message(), "Could not open website");

    perform(item("spacerInfoButton"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("spacerInfoClose"); }));
    perform(f.find("spacerInfoClose"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !shown("spacerInfoClose"); }));

    // Reset asks first; Cancel runs nothing.
    perform(item("resetButton"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->dialogs()->confirmOpen(); }));
    ScreenFixture::settle();
    perform(f.find("confirmCancel"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !f.screen()->dialogs()->confirmOpen(); }));

    perform(item("normalTab"), kPress);
    ScreenFixture::settle(200ms);
    EXPECT_EQ(commandCount(), 0) << "the selected tab does not react";
    perform(item("minimalTab"), kPress);
    EXPECT_TRUE(gate()->busy());
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !gate()->busy(); }, 20s));
    EXPECT_EQ(dock()->mode(), Mode::minimal);
    EXPECT_TRUE(accessible(item("minimalTab"))->state().checked);
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return home.state().value("staticOnly").toBool(); }));
}

// While a modal dialog is open only its own controls act: the page behind it answers a screen reader's
// actions with nothing, as it answers the pointer, and works again once the dialog is gone.
TEST_F(Accessibility, AnOpenDialogHoldsThePageBehindIt)
{
    perform(item("resetButton"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->dialogs()->confirmOpen(); }));
    ScreenFixture::settle();
    const bool dark = f.screen()->dark();
    perform(item("recentsSwitch"), kToggle);
    perform(item("magnificationSwitch"), kPress);
    perform(item("position_left"), kPress);
    perform(item("minimalTab"), kPress);
    perform(item("spacerRow"), kPress);
    perform(item("schemeToggle"), kPress);
    perform(item("savePresetButton"), kPress);
    perform(item("iconSizeSlider"), kIncrease);
    accessible(item("iconSizeSlider"))->valueInterface()->setCurrentValue(100.0);
    ScreenFixture::settle(std::chrono::milliseconds(SliderInput::kQuietTime + 200));
    EXPECT_EQ(commandCount(), 0) << ActivityLog::lines().join('\n').toStdString();
    EXPECT_EQ(f.screen()->dark(), dark);
    EXPECT_FALSE(shown("presetNameField"));
    EXPECT_TRUE(f.screen()->dialogs()->confirmOpen());
    EXPECT_EQ(item("iconSizeSlider")->property("value").toDouble(), dock()->settings().size);

    perform(f.find("confirmCancel"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !f.screen()->dialogs()->confirmOpen(); }));
    perform(item("schemeToggle"), kPress);
    EXPECT_EQ(f.screen()->dark(), !dark) << "the page acts again once the dialog is gone";
}

// A preset saved by name, edited and deleted through the actions of the page and both dialogs, the
// name through the field's editable text. Tab reaches every control of each dialog; typing goes to
// the field that has the focus, and Escape answers the name dialog with nothing.
TEST_F(Accessibility, PresetsThroughBothDialogs)
{
    DialogHost* host = f.screen()->dialogs();
    perform(item("savePresetButton"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("presetNameField"); }));
    ScreenFixture::settle();
    test::typeText(&f.view(), QStringLiteral("Gone"));
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    ScreenFixture::settle();
    EXPECT_FALSE(shown("presetNameField"));
    EXPECT_TRUE(presets().isEmpty());

    perform(item("savePresetButton"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("presetNameField"); }));
    ScreenFixture::settle();
    expectTabReachesEveryControl(f, "name dialog", f.item("nameDialogFrame")->parentItem());
    perform(f.find("nameCancel"), kFocus);
    EXPECT_TRUE(f.find("nameCancel")->hasActiveFocus());
    // The name set through the editable-text interface, then corrected as a reader would.
    perform(f.find("presetNameField"), kFocus);
    EXPECT_TRUE(f.find("presetNameField")->hasActiveFocus());
    QAccessibleEditableTextInterface* name = accessible(f.find("presetNameField"))->editableTextInterface();
    ASSERT_NE(name, nullptr);
    name->insertText(0, QStringLiteral("Dusk"));
    name->replaceText(1, 2, QStringLiteral("e"));
    EXPECT_EQ(accessible(f.find("presetNameField"))->textInterface()->text(0, 4), "Desk");
    perform(f.find("nameSave"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return presets().size() == 1 && !gate()->busy(); }));
    const Preset saved = presets().first();
    EXPECT_EQ(saved.name(), "Desk");
    ScreenFixture::settle();
    const QString id = saved.id();

    // Edit: an edit switch, a segment and a slider through their actions; nothing reaches the Dock.
    perform(f.item("editPreset_" + id), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown("editNameField"); }));
    ScreenFixture::settle();
    expectTabReachesEveryControl(f, "edit dialog", f.item("editPresetFrame")->parentItem());
    const int commands = commandCount();
    const bool recents = saved.tweaks()["showRecents"].get<bool>();
    perform(f.find("editRecents"), kToggle);
    EXPECT_EQ(accessible(f.find("editRecents"))->state().checked, !recents);
    perform(f.find("editPos_right"), kPress);
    accessible(f.find("editSize"))->valueInterface()->setCurrentValue(32);
    ScreenFixture::settle();
    EXPECT_EQ(f.item("editSizeValue")->property("text").toString(), "32 px");
    perform(f.find("editSave"), kPress);
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.screen()->toasts()->message().contains(QStringLiteral("updated")); }));
    const Preset edited = presets().first();
    EXPECT_EQ(edited.tweaks()["showRecents"].get<bool>(), !recents);
    EXPECT_EQ(edited.tweaks()["pos"], "right");
    EXPECT_EQ(edited.tweaks()["size"], 32);
    EXPECT_EQ(home.read("orientation"), std::nullopt) << "editing leaves the Dock alone";
    EXPECT_EQ(commandCount() - commands, 0 + int(ScreenFixture::commands("p-update-plist").size()));

    // Delete: Cancel keeps it, the confirm button deletes it.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->toasts()->message().isEmpty(); }));
    perform(f.item("deletePreset_" + id), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->confirmOpen(); }));
    ScreenFixture::settle();
    perform(f.find("confirmCancel"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !host->confirmOpen(); }));
    EXPECT_EQ(presets().size(), 1);
    perform(f.item("deletePreset_" + id), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->confirmOpen(); }));
    ScreenFixture::settle();
    perform(f.find("confirmAccept"), kPress);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return presets().isEmpty(); }));
}
