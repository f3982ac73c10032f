// The running Baylo's rules against the Dock stand-in: a change of displays that settles acts once, as an
// ordinary operation (logged under its heading, undoable); a flicker and a context that keeps the same rule first
// do not act again; an operation that runs holds the decision until it ends.
#include "app/core/appcore.h"
#include "app/core/rulewatcher.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/helpers.h"
#include "tests/support/scripteddialogs.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;

namespace {

class Rules : public ::testing::Test {
protected:
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    AppCore core;
    RuleContext context{{{"Built-in Retina Display", QSize(1512, 982)}}, QTime(10, 0)};
    QList<Outcome> shown;
    RuleWatcher watcher{core, [this] { return context; },
                        [this](QCoro::Task<Outcome> op) {
                            QCoro::connect(std::move(op), &core, [this](const Outcome& o) { shown.append(o); });
                        },
                        nullptr, 100ms};

    int decisions = 0;

    void SetUp() override
    {
        QObject::connect(&watcher, &RuleWatcher::decided, &core, [this] { ++decisions; });
        StoredRules stored;
        stored.rules = {{"Desk",
                         {{.kind = RuleCondition::Kind::displaysAtLeast, .count = 2}},
                         {.kind = RuleAction::Kind::setMode, .mode = Mode::minimal}}};
        ASSERT_TRUE(storeRules(stored));
        auto start = core.startUp();
        ASSERT_TRUE(test::waitForSync());
    }
    void connect(const char* name) { context.displays.append({QString::fromLatin1(name), QSize(2560, 1440)}); }
    // Waits for the watcher's next decision after the displays changed.
    bool nextDecision()
    {
        const int before = decisions;
        return QTest::qWaitFor([&] { return decisions > before; }, 10000);
    }
    int headings() const { return int(ActivityLog::lines().filter(QStringLiteral("════ RULE: Desk ════")).size()); }
};

} // namespace

TEST_F(Rules, ASettledChangeOfDisplaysActsOnceAndCanBeUndone)
{
    watcher.start();
    EXPECT_EQ(headings(), 0) << "one display: no rule matches";

    // A display that comes and goes before it settles does nothing.
    connect("LG HDR 4K");
    watcher.screensChanged();
    context.displays.removeLast();
    watcher.screensChanged();
    ASSERT_TRUE(nextDecision());
    EXPECT_EQ(decisions, 2) << "the start's, and one for the settled displays";
    EXPECT_EQ(headings(), 0);

    connect("LG HDR 4K");
    watcher.screensChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_TRUE(shown.first().ok()) << shown.first().message.toStdString();
    EXPECT_TRUE(shown.first().undoable);
    EXPECT_TRUE(shown.first().message.startsWith("Rule “Desk”")) << shown.first().message.toStdString();
    EXPECT_EQ(headings(), 1);
    EXPECT_EQ(home.read("static-only").value_or(QString()), "1");

    // Still two displays (a third, even): the rule is in effect and does not act again.
    connect("Sidecar");
    watcher.screensChanged();
    ASSERT_TRUE(nextDecision());
    EXPECT_EQ(headings(), 1);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(Rules, ADecisionWaitsForTheOperationThatRuns)
{
    watcher.start();
    core.gate().setOutsideOperation(true);
    connect("LG HDR 4K");
    watcher.screensChanged();
    bool held = false;
    QObject::connect(&watcher, &RuleWatcher::held, &core, [&] { held = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held; }, 10000));
    EXPECT_EQ(headings(), 0) << "held while another Baylo changes the Dock";
    core.gate().setOutsideOperation(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_EQ(headings(), 1);
}

TEST_F(Rules, APauseLetsTheChangePass)
{
    ASSERT_TRUE(pauseRules(QDateTime::currentDateTimeUtc().addSecs(3600)));
    watcher.start();
    connect("LG HDR 4K");
    watcher.screensChanged();
    ASSERT_TRUE(nextDecision());
    EXPECT_EQ(headings(), 0);
    ASSERT_TRUE(pauseRules(std::nullopt));
    watcher.screensChanged(); // the same displays: nothing to act on after the pause
    ASSERT_TRUE(nextDecision());
    EXPECT_EQ(headings(), 0);
}

// The rule is the user's answer given beforehand: its load asks nothing (a question would hold the Dock for a
// window nobody may be looking at) and brings the preset's settings back.
TEST_F(Rules, ALoadRuleLoadsItsPresetWithoutAsking)
{
    test::ScriptedDialogs dialogs;
    dialogs.names = {QString("Evening")};
    core.setDialogs(&dialogs);
    ASSERT_TRUE(test::await(core.presets().save()).ok());
    const QString saved = home.read("tilesize").value_or(QStringLiteral("48"));
    ASSERT_TRUE(home.write("tilesize", "-int", "30"));
    StoredRules stored;
    stored.rules = {{"Evening",
                     {{.kind = RuleCondition::Kind::displaysAtLeast, .count = 2}},
                     {.kind = RuleAction::Kind::loadPreset, .preset = "Evening"}}};
    ASSERT_TRUE(storeRules(stored));

    watcher.start();
    connect("LG HDR 4K");
    watcher.screensChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_TRUE(shown.first().ok()) << shown.first().message.toStdString();
    EXPECT_TRUE(shown.first().undoable);
    EXPECT_EQ(dialogs.asked.size(), 0) << "the load asked " << dialogs.asked.value(0).title.toStdString();
    EXPECT_EQ(home.read("tilesize").value_or(QString()), saved);
    EXPECT_EQ(int(ActivityLog::lines().filter(QStringLiteral("════ RULE: Evening ════")).size()), 1);
}
