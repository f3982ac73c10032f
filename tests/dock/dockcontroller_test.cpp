#include "app/dock/homestate.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/printers.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/temphome.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;
using baylo::test::spin;

namespace {

// QCoro's waitFor cannot carry an exception out of a task, so catch it inside one.
QCoro::Task<bool> throwsRuntimeError(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (const std::runtime_error&) {
        co_return true;
    }
    co_return false;
}

// Timers registered for the state or anything it owns.
qsizetype timersOf(QObject& root)
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    qsizetype n = dispatcher->registeredTimers(&root).size();
    for (QObject* child : root.findChildren<QObject*>())
        n += dispatcher->registeredTimers(child).size();
    return n;
}

} // namespace

TEST(HomeState, StartsWithTheDefaults)
{
    HomeState s;
    EXPECT_EQ(s.mode(), Mode::normal);
    EXPECT_FALSE(s.busy());
    EXPECT_FALSE(s.showLogs());
    EXPECT_TRUE(s.dark());
    EXPECT_TRUE(s.toastMsg().isEmpty());
    EXPECT_FALSE(s.toastErr());
    EXPECT_FALSE(s.lastRestore().isValid());
    EXPECT_FALSE(s.stabilizing());
    EXPECT_EQ(s.switchProgress(), 0.0);
    EXPECT_TRUE(s.pulseAnimation().isAnimating());
    EXPECT_EQ(modeText(Mode::normal), "normal");
    EXPECT_EQ(modeText(Mode::minimal), "minimal");
}

TEST(HomeState, SettersSignalOnlyRealChanges)
{
    HomeState s;
    QSignalSpy size(&s, &HomeState::sizeChanged);
    QSignalSpy mode(&s, &HomeState::modeChanged);
    s.setSize(48.0);
    s.setSize(64.0);
    s.setSize(64.0);
    s.setMode(Mode::normal);
    s.setMode(Mode::minimal);
    EXPECT_EQ(size.count(), 1);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_TRUE(s.property("minimal").toBool());
}

TEST(Animations, SwitchRunsBothWaysAndSetsAtOnce)
{
    HomeState s;
    AnimatedValue& sw = s.switchAnimation();
    sw.forward();
    spin(275ms);
    EXPECT_GT(sw.value(), 0.2);
    EXPECT_LT(sw.value(), 0.9);
    spin(400ms);
    EXPECT_EQ(sw.value(), 1.0);
    EXPECT_FALSE(sw.isAnimating());

    sw.reverse();
    spin(650ms);
    EXPECT_EQ(sw.value(), 0.0);

    sw.forward();
    sw.setValue(1.0);
    EXPECT_FALSE(sw.isAnimating());
    spin(50ms);
    EXPECT_EQ(s.switchProgress(), 1.0);

    // The eased value is ease-in-out-cubic of the raw one.
    sw.setValue(0.25);
    EXPECT_DOUBLE_EQ(s.easedSwitchProgress(), 4 * 0.25 * 0.25 * 0.25);
    sw.setValue(0.75);
    EXPECT_DOUBLE_EQ(s.easedSwitchProgress(), 1 - 4 * 0.25 * 0.25 * 0.25);
}

TEST(Animations, PulseSwingsAndHoldsStillWhilePaused)
{
    HomeState s;
    QSignalSpy steps(&s, &HomeState::pulseChanged);
    spin(300ms);
    const double moving = s.pulse();
    EXPECT_GT(moving, 0.0);
    EXPECT_TRUE(s.pulseAnimation().ticking());
    s.setPulsePaused(true);
    const double held = s.pulse();
    // Paused (the window hidden) nothing of the state ticks at all.
    EXPECT_FALSE(s.pulseAnimation().ticking());
    EXPECT_EQ(timersOf(s), 0);
    spin(400ms);
    EXPECT_EQ(s.pulse(), held);
    s.setPulsePaused(false);
    // A step takes a sixteenth of the 3 s swing.
    spin(400ms);
    EXPECT_GT(s.pulse(), held);

    // It moves in whole steps, never by a frame's worth.
    ASSERT_GT(steps.count(), 0);
    const double n = AnimatedValue::kSwingSteps;
    for (const double v : {moving, held, s.pulse()})
        EXPECT_DOUBLE_EQ(v * n, std::round(v * n)) << v;

    // Stopped, it neither ticks nor starts again when the window comes back.
    s.pulseAnimation().stop();
    s.setPulsePaused(true);
    s.setPulsePaused(false);
    EXPECT_FALSE(s.pulseAnimation().isAnimating());
    EXPECT_FALSE(s.pulseAnimation().ticking());
}

TEST(Animations, PulseResumesWhereItWasPaused)
{
    HomeState s;
    spin(400ms);
    s.setPulsePaused(true);
    const double held = s.pulse();
    ASSERT_GT(held, 0.0);
    spin(500ms); // time spent hidden does not count
    s.setPulsePaused(false);
    spin(100ms);
    EXPECT_GE(s.pulse(), held);
    EXPECT_LE(s.pulse(), held + 0.1);
}

// Each toast and each settling period ends 4 s after its own start, even when a later one replaced it;
// the timers of a state that is gone never fire into it.
TEST(HomeState, EarlierTimersEndLaterToastsAndSettling)
{
    auto* gone = new HomeState;
    gone->showToast("bye");
    gone->startStabilizing();
    delete gone;

    HomeState s;
    s.showToast("first");
    s.startStabilizing();
    EXPECT_EQ(s.toastMsg(), "first");
    EXPECT_FALSE(s.toastErr());
    EXPECT_TRUE(s.stabilizing());
    spin(3s);
    s.showToast("second", true);
    s.startStabilizing();
    EXPECT_EQ(s.toastMsg(), "second");
    EXPECT_TRUE(s.toastErr());
    spin(1200ms);
    EXPECT_EQ(s.toastMsg(), "");
    EXPECT_TRUE(s.toastErr()) << "a cleared error toast keeps its flag until the next toast";
    EXPECT_FALSE(s.stabilizing());
}

TEST(Dialog, AnswersComeFromTheDialogsAndDismissalIsNo)
{
    HomeState s;
    EXPECT_FALSE(await(s.confirm("t", "b", "OK", ConfirmRole::Destructive)))
        << "without dialogs every question is a no";

    test::ScriptedDialogs dialogs;
    dialogs.confirmAnswers = {true, false};
    s.setDialogs(&dialogs);
    EXPECT_TRUE(await(s.confirm("Load preset?", "body", "Load", ConfirmRole::Accent)));
    EXPECT_FALSE(await(s.confirm("Delete?", "body", "Delete", ConfirmRole::Destructive)));
    EXPECT_FALSE(await(s.confirm("Dismissed", "body", "Go", ConfirmRole::Destructive)));
    ASSERT_EQ(dialogs.asked.size(), 3);
    EXPECT_EQ(dialogs.asked[0].title, "Load preset?");
    EXPECT_EQ(dialogs.asked[0].confirmLabel, "Load");
    EXPECT_EQ(dialogs.asked[0].role, ConfirmRole::Accent);
}

TEST(SaveMode, StoresTheModeTextAndPassesFailuresOn)
{
    test::ScopedPreferences prefs;
    await(HomeState::storeMode(Mode::minimal));
    EXPECT_EQ(prefs->values.value("mode"), "minimal");
    await(HomeState::storeMode(Mode::normal));
    EXPECT_EQ(prefs->values.value("mode"), "normal");

    EXPECT_FALSE(await(throwsRuntimeError(HomeState::storeMode(Mode::normal))));

    prefs->failing = true;
    EXPECT_TRUE(await(throwsRuntimeError(HomeState::storeMode(Mode::minimal))));
    EXPECT_EQ(prefs->values.value("mode"), "normal");

    engine::Services::instance().setPreferences(nullptr);
    EXPECT_TRUE(await(throwsRuntimeError(HomeState::storeMode(Mode::minimal))));
}

// Guards that stop an operation before it runs anything: no command, no log line.
TEST(Operations, BusyBlocksSwitchesAndResetAndACancelledResetRunsNothing)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    HomeState s;
    s.setDialogs(&dialogs);

    s.setBusy(true);
    dialogs.confirmAnswers = {true};
    await(s.switchToMinimal());
    await(s.switchToNormal());
    await(s.factoryReset());
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "a busy reset does not even ask";
    EXPECT_EQ(s.switchProgress(), 0.0);
    EXPECT_TRUE(s.busy());

    s.setBusy(false);
    dialogs.confirmAnswers = {false};
    await(s.factoryReset());
    await(s.factoryReset()); // dismissed: no scripted answer left
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_FALSE(s.busy());
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(dialogs.asked[0].title, "Reset Dock?");
    EXPECT_EQ(dialogs.asked[0].body, "Restores factory macOS defaults. All customisations will be lost.");
    EXPECT_EQ(dialogs.asked[0].confirmLabel, "Reset");
    EXPECT_EQ(dialogs.asked[0].role, ConfirmRole::Destructive);
}

TEST(Operations, StateGoneWhileTheResetDialogIsOpen)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    dialogs.confirmAnswers = {true};
    dialogs.delay = 100ms;
    auto* s = new HomeState;
    s->setDialogs(&dialogs);
    auto task = s->factoryReset();
    delete s;
    await(std::move(task));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
}
