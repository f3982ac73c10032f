/*
 * Exercises DockController and AnimatedValue through their signals, timers, stored mode and the
 * guards that stop an operation before it runs. Each controller borrows an OperationGate declared
 * before it, which therefore outlives it. Tasks are driven to their end with await, while spin
 * lets the event loop run for real time so that timers can fire; values caught in mid-animation
 * are therefore checked against ranges. Where an operation must not run, the proof is an empty
 * ActivityLog.
 */
#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"
#include "app/runner/waiting.h"
#include "tests/support/async.h"
#include "tests/support/confirmations.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/printers.h"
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
        // The task is a by-value parameter, so this coroutine's frame keeps it alive while
        // suspended. Only std::runtime_error becomes true; other exception types are not caught.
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
    // findChildren searches the whole tree below root but leaves out root itself, so root's timers
    // are counted first.
    qsizetype n = dispatcher->registeredTimers(&root).size();
    for (QObject* child : root.findChildren<QObject*>())
        n += dispatcher->registeredTimers(child).size();
    return n;
}

} // namespace

TEST(DockController, StartsWithTheDefaults)
{
    OperationGate gate;
    DockController s(gate);
    EXPECT_EQ(s.mode(), Mode::normal);
    EXPECT_FALSE(gate.busy());
    EXPECT_FALSE(s.lastRestore().isValid());
    EXPECT_FALSE(s.stabilizing());
    EXPECT_EQ(s.easedSwitchProgress(), 0.0);
    EXPECT_EQ(modeText(Mode::normal), "normal");
    EXPECT_EQ(modeText(Mode::minimal), "minimal");
}

TEST(DockController, SettersSignalOnlyRealChanges)
{
    OperationGate gate;
    DockController s(gate);
    QSignalSpy settings(&s, &DockController::settingChanged);
    QSignalSpy mode(&s, &DockController::modeChanged);
    // 48 is already the default size, so this is no change; of the two writes of 64 only the first
    // signals. The switch to minimal emits both settingChanged, with DockSetting::mode, and
    // modeChanged.
    s.setSetting(dockKey(DockSetting::size), 48.0);
    s.setSetting(dockKey(DockSetting::size), 64.0);
    s.setSetting(dockKey(DockSetting::size), 64.0);
    s.setMode(Mode::normal);
    s.setMode(Mode::minimal);
    ASSERT_EQ(settings.count(), 2) << "the size once, the mode once";
    EXPECT_EQ(settings.at(0).at(0).value<DockSetting>(), DockSetting::size);
    EXPECT_EQ(settings.at(1).at(0).value<DockSetting>(), DockSetting::mode);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_TRUE(s.property("minimal").toBool());
}

TEST(Animations, SwitchRunsBothWaysAndSetsAtOnce)
{
    OperationGate gate;
    DockController s(gate);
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
    // Setting a value ends the run that forward has just started; otherwise its next tick would
    // overwrite the 1.0.
    sw.setValue(1.0);
    EXPECT_FALSE(sw.isAnimating());
    spin(50ms);
    EXPECT_EQ(s.easedSwitchProgress(), 1.0);

    // The eased value is ease-in-out-cubic of the raw one.
    sw.setValue(0.25);
    // Below one half the curve is 4t³, so 0.25 gives 0.0625; above it is 1 − 4(1 − t)³, so 0.75
    // gives 0.9375.
    EXPECT_DOUBLE_EQ(s.easedSwitchProgress(), 4 * 0.25 * 0.25 * 0.25);
    sw.setValue(0.75);
    EXPECT_DOUBLE_EQ(s.easedSwitchProgress(), 1 - 4 * 0.25 * 0.25 * 0.25);
}

// The window's pulse: an animated value that swings for ever.
TEST(Animations, PulseSwingsAndHoldsStillWhilePaused)
{
    QObject owner;
    auto* pulse = new AnimatedValue(std::chrono::milliseconds(3000), &owner);
    pulse->repeat();
    QSignalSpy steps(pulse, &AnimatedValue::valueChanged);
    spin(300ms);
    const double moving = pulse->value();
    EXPECT_GT(moving, 0.0);
    EXPECT_TRUE(pulse->ticking());
    pulse->setPaused(true);
    const double held = pulse->value();
    // Paused (the window hidden) nothing of it ticks at all.
    EXPECT_FALSE(pulse->ticking());
    EXPECT_EQ(timersOf(owner), 0);
    spin(400ms);
    EXPECT_EQ(pulse->value(), held);
    pulse->setPaused(false);
    // A step takes a sixteenth of the 3 s swing.
    spin(400ms);
    // One step is 3000 / 16 = 187.5 ms, so 400 ms holds at least two. About 700 ms of running time
    // is well short of the 3 s swing, so the value is still rising.
    EXPECT_GT(pulse->value(), held);

    // It moves in whole steps, never by a frame's worth.
    ASSERT_GT(steps.count(), 0);
    const double n = AnimatedValue::kSwingSteps;
    for (const double v : {moving, held, pulse->value()})
        EXPECT_DOUBLE_EQ(v * n, std::round(v * n)) << v;

    // Stopped, it neither ticks nor starts again when the window comes back.
    pulse->stop();
    pulse->setPaused(true);
    pulse->setPaused(false);
    EXPECT_FALSE(pulse->isAnimating());
    EXPECT_FALSE(pulse->ticking());
}

TEST(Animations, PulseResumesWhereItWasPaused)
{
    AnimatedValue pulse(std::chrono::milliseconds(3000));
    pulse.repeat();
    spin(400ms);
    pulse.setPaused(true);
    const double held = pulse.value();
    ASSERT_GT(held, 0.0);
    spin(500ms); // time spent hidden does not count
    pulse.setPaused(false);
    spin(100ms);
    // 100 ms can add at most one step of 1/16 = 0.0625, which fits the 0.1 allowed. Had the 500 ms
    // of pause counted, about three steps, or 0.19, would have been added.
    EXPECT_GE(pulse.value(), held);
    EXPECT_LE(pulse.value(), held + 0.1);
}

// Each settling period ends 4 s after its own start, even when a later one replaced it; the timers of a
// controller that is gone never fire into it.
TEST(DockController, EarlierTimersEndLaterSettling)
{
    OperationGate gate;
    auto* gone = new DockController(gate);
    gone->startStabilizing();
    // The deleted controller's 4 s timer would come due during the 4.2 s of spinning below, so a
    // callback that outlived its controller would be caught here.
    delete gone;

    DockController s(gate);
    s.startStabilizing();
    EXPECT_TRUE(s.stabilizing());
    spin(3s);
    s.startStabilizing();
    EXPECT_TRUE(s.stabilizing());
    // The first period began at 0 s and the second at 3 s. At 4.2 s the first timer has cleared
    // the flag, although the second period would have lasted until 7 s.
    spin(1200ms);
    EXPECT_FALSE(s.stabilizing());
}

TEST(SaveMode, StoresTheModeTextAndPassesFailuresOn)
{
    test::ScopedPreferences prefs;
    await(DockController::storeMode(Mode::minimal));
    EXPECT_EQ(prefs->values.value("mode"), "minimal");
    await(DockController::storeMode(Mode::normal));
    EXPECT_EQ(prefs->values.value("mode"), "normal");

    EXPECT_FALSE(await(throwsRuntimeError(DockController::storeMode(Mode::normal))));

    prefs->failing = true;
    EXPECT_TRUE(await(throwsRuntimeError(DockController::storeMode(Mode::minimal))));
    EXPECT_EQ(prefs->values.value("mode"), "normal");

    engine::Services::instance().setPreferences(nullptr);
    EXPECT_TRUE(await(throwsRuntimeError(DockController::storeMode(Mode::minimal))));
}

// Guards that stop an operation before it runs anything: no command, no log line.
TEST(Operations, BusyBlocksSwitchesAndResetAndACancelledResetRunsNothing)
{
    test::TempHome home;
    test::Confirmations dialogs;
    OperationGate gate;
    DockController s(gate);
    EXPECT_TRUE(await(s.factoryReset()).cancelled()) << "without dialogs every question is a no";
    s.setDialogs(&dialogs);

    // An empty result means that the gate was free and is now held, so the test plays another
    // operation until it calls leave.
    ASSERT_FALSE(gate.enter().has_value());
    dialogs.confirmAnswers = {true};
    using Operation = QCoro::Task<Outcome> (DockController::*)();
    for (const Operation operation :
         {Operation(&DockController::switchToMinimal), Operation(&DockController::switchToNormal),
          Operation(&DockController::factoryReset)}) {
        const Outcome outcome = await((s.*operation)());
        EXPECT_TRUE(outcome.cancelled());
        EXPECT_TRUE(outcome.message.isEmpty());
    }
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "a busy reset does not even ask";
    EXPECT_EQ(s.easedSwitchProgress(), 0.0);
    // A refused operation must not release a gate that it did not enter.
    EXPECT_TRUE(gate.busy());

    gate.leave();
    dialogs.confirmAnswers = {false};
    EXPECT_TRUE(await(s.factoryReset()).cancelled());
    EXPECT_TRUE(await(s.factoryReset()).cancelled()); // dismissed: no scripted answer left
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_FALSE(gate.busy());
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(dialogs.asked[0].title, "Reset Dock?");
    EXPECT_EQ(dialogs.asked[0].body, "Restores factory macOS defaults. All customisations will be lost.");
    EXPECT_EQ(dialogs.asked[0].confirmLabel, "Reset");
    EXPECT_EQ(dialogs.asked[0].role, ConfirmRole::Destructive);
}

TEST(Operations, StateGoneWhileTheResetDialogIsOpen)
{
    test::TempHome home;
    test::Confirmations dialogs;
    dialogs.confirmAnswers = {true};
    dialogs.delay = 100ms;
    OperationGate gate;
    auto* s = new DockController(gate);
    s->setDialogs(&dialogs);
    auto task = s->factoryReset();
    // QCoro tasks start at once, so the reset is already waiting at the question, held open for
    // 100 ms, when its controller is deleted. The yes then arrives with no controller left and
    // must run nothing.
    delete s;
    await(std::move(task));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
}
