// The "Rules" card and its dialog: what the dialog's choices make, writes that keep what a command changed
// meanwhile, and the card and the toast's pause through the real QML. No Dock is changed here.
#include "app/screens/models/homeactions.h"
#include "app/screens/models/rulesmodel.h"
#include "tests/screens/screenfixture.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/temphome.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScreenFixture;

namespace {

// Builds a rule from the same text form the commands and the store use. Text that does not parse
// makes std::get throw, so a mistyped condition fails the test instead of giving an empty rule.
SwitchRule ruleFrom(const char* when, const char* then, const char* name = "")
{
    return {QString::fromUtf8(name), std::get<QList<RuleCondition>>(parseConditions(QString::fromUtf8(when))),
            std::get<RuleAction>(parseAction(QString::fromUtf8(then)))};
}

// Turns either result of a draft into one string, so a table can expect a rule or a refusal in the
// same column. The prefix keeps a message from being taken for a rule's key.
QString keyOf(const std::variant<SwitchRule, QString>& made)
{
    return std::holds_alternative<SwitchRule>(made) ? ruleKey(std::get<SwitchRule>(made))
                                                    : QStringLiteral("problem: ") + std::get<QString>(made);
}

// Displays as the host names them.
class FakeScreens : public engine::ScreenInfo {
public:
    // Filled by the test; the first entry serves as the primary display, and an empty list means
    // there is none.
    QList<engine::ScreenDescription> list;
    QList<engine::ScreenDescription> screens() const override { return list; }
    std::optional<engine::ScreenDescription> primaryScreen() const override
    {
        return list.isEmpty() ? std::nullopt : std::optional(list.first());
    }
};

// A task that yields the given outcome and does no work, standing in for a command. The outcome is
// taken by value, so the coroutine owns its copy.
QCoro::Task<Outcome> applied(Outcome outcome) { co_return outcome; }

} // namespace

TEST(RuleDraft, TheChoicesMakeTheRuleOrSayWhy)
{
    struct Case {
        const char* what;
        // A list and not a map, because the order counts and a row may be picked twice, as when a
        // time window is chosen and then left.
        QList<std::pair<const char*, const char*>> picks; // row, value; "name", "display", "from", "to" set fields
        const char* made;                                 // the rule's key, or "problem: …"
    };
    // Several cases rest on the draft's defaults: a count of 2, a window from 09:00 to 17:00, and
    // loading the first preset. Input is tidied before it becomes a key: \" HDMI-1 \" loses its
    // spaces and 6:30 becomes 06:30. A bad time counts only while its kind is chosen, so after
    // going back to \"any\" the \"x\" no longer matters.
    const Case cases[] = {
        {"nothing chosen", {}, "problem: Choose at least one condition"},
        {"a count", {{"countKind", "atLeast"}, {"count", "2"}, {"action", "minimal"}}, "displays>=2 → mode=minimal"},
        {"a count of one exactly",
         {{"countKind", "exactly"}, {"count", "1"}, {"action", "normal"}},
         "displays=1 → mode=normal"},
        {"a display by name",
         {{"displayKind", "absent"}, {"display", " HDMI-1 "}, {"action", "minimal"}},
         "display!=HDMI-1 → mode=minimal"},
        {"a display without its name",
         {{"displayKind", "connected"}, {"action", "minimal"}},
         "problem: Choose the display, or type its name"},
        {"a name with a comma",
         {{"displayKind", "connected"}, {"display", "Dell, left"}, {"action", "minimal"}},
         "problem: A display's name cannot hold a comma"},
        {"a window through midnight",
         {{"timeKind", "between"}, {"from", "22:00"}, {"to", "6:30"}, {"action", "minimal"}},
         "time=22:00-06:30 → mode=minimal"},
        {"a time that is none",
         {{"timeKind", "between"}, {"from", "25:00"}, {"action", "minimal"}},
         "problem: A time is HH:MM, for example 18:30"},
        {"a window chosen then left",
         {{"timeKind", "between"}, {"from", "x"}, {"timeKind", "any"}, {"countKind", "exactly"}, {"action", "minimal"}},
         "displays=2 → mode=minimal"},
        {"the first preset by default", {{"countKind", "exactly"}}, "displays=2 → load=Desk"},
        {"another preset", {{"countKind", "exactly"}, {"preset", "Travel"}}, "displays=2 → load=Travel"},
        {"all three",
         {{"countKind", "atLeast"},
          {"displayKind", "connected"},
          {"display", "DP-2"},
          {"timeKind", "between"},
          {"action", "normal"}},
         "displays>=2,display=DP-2,time=09:00-17:00 → mode=normal"},
        {"a name another rule has",
         {{"name", " evening "}, {"countKind", "exactly"}},
         "problem: A rule is already called “evening”"},
        {"a name on two lines", {{"name", "a\nb"}, {"countKind", "exactly"}}, "problem: "},
    };
    for (const Case& c : cases) {
        RuleDraft draft;
        // No rule to edit means a new one. The lists are the connected displays, the presets, and
        // the names already taken; \"Evening\" is there so that \" evening \" collides once
        // trimmed and compared without regard to case.
        draft.begin(std::nullopt, {QStringLiteral("HDMI-1")}, {QStringLiteral("Desk"), QStringLiteral("Travel")},
                    {QStringLiteral("Evening")});
        // Text fields have setters of their own; other rows go through pick with the row's name
        // and the chosen value.
        for (const auto& [row, value] : c.picks) {
            const QString r = QString::fromUtf8(row);
            const QString v = QString::fromUtf8(value);
            if (r == QLatin1String("name"))
                draft.setName(v);
            else if (r == QLatin1String("display"))
                draft.setDisplayName(v);
            else if (r == QLatin1String("from"))
                draft.setFrom(v);
            else if (r == QLatin1String("to"))
                draft.setTo(v);
            else
                draft.pick(r, v);
        }
        const QString made = keyOf(draft.rule());
        // A bare prefix in the table asks for some message without fixing its words; the prefix is
        // 9 characters long, so more than 9 means the message is not empty.
        if (QString::fromUtf8(c.made) == QLatin1String("problem: "))
            EXPECT_TRUE(made.startsWith(QLatin1String("problem: ")) && made.size() > 9) << c.what;
        else
            EXPECT_EQ(made, QString::fromUtf8(c.made)) << c.what;
        // The dialog shows problem() while saving uses rule(), so the two must agree on whether
        // the draft is complete.
        EXPECT_EQ(draft.problem().isEmpty(), !made.startsWith(QLatin1String("problem: "))) << c.what;
    }

    RuleDraft none;
    none.begin(std::nullopt, {}, {}, {});
    // A condition is chosen, so the lack of a preset is the only thing left to report.
    none.pick(QStringLiteral("countKind"), QStringLiteral("exactly"));
    EXPECT_EQ(none.problem(), "Save a preset first: there is none to load");
}

TEST(RuleDraft, EditingKeepsWhatTheDialogHasNoPlaceForAndOffersWhatIsGone)
{
    // Two conditions name a display, but the dialog has one place for them: the first, DP-1, takes
    // it, and the one on HDMI-1 is carried along untouched.
    const SwitchRule rule = ruleFrom("display=DP-1,displays>=2,display!=HDMI-1,time=18:00-23:00", "load=Old", "Desk");
    RuleDraft draft;
    // Neither the rule's display nor its preset is in the lists given here, which is what makes
    // both count as gone.
    draft.begin(rule, {QStringLiteral("eDP-1")}, {QStringLiteral("Travel")}, {});
    EXPECT_TRUE(draft.editing());
    EXPECT_EQ(draft.name(), "Desk");
    EXPECT_EQ(draft.kept(), "Also kept as it is: display!=HDMI-1");
    // The same conditions, the ones the dialog shows first, then the one it keeps.
    EXPECT_EQ(keyOf(draft.rule()), "displays>=2,display=DP-1,time=18:00-23:00,display!=HDMI-1 → load=Old");
    // A display not connected now and a preset since deleted are still shown, chosen, and said to be so.
    const QVariantList displays = draft.displayNames();
    // The connected eDP-1 comes first and the rule's own DP-1 is added after it. Without that
    // entry the dialog would show nothing chosen for a rule that does have a display.
    ASSERT_EQ(displays.size(), 2);
    EXPECT_EQ(displays[1].toMap().value("text"), "DP-1 (not connected now)");
    EXPECT_TRUE(displays[1].toMap().value("checked").toBool());
    EXPECT_EQ(draft.presetNames().last().toMap().value("text"), "Old (no such preset)");
}

TEST(RulesModel, WritesKeepWhatACommandChangedMeanwhile)
{
    test::ScopedPreferences prefs;
    // The preferences are filled before the model is made, since it has its row right after
    // construction. The second entry holds a condition that does not parse, so it appears in the
    // unreadable count and not as a row.
    prefs->values.insert(QStringLiteral("rules"),
                         QStringLiteral(R"([{"when":"displays=1","then":"mode=minimal","name":"Alone"},)"
                                        R"({"when":"sometime","then":"load=X"}])"));
    AppCore core;
    // The connected displays come from a function, which here gives a fixed name and needs no real
    // screen.
    RulesModel model(core, [] { return QStringList{QStringLiteral("HDMI-1")}; });
    QSignalSpy edited(&model, &RulesModel::rulesEdited);
    QSignalSpy said(&model, &RulesModel::said);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.unreadableText(), "1 kept rule could not be read; it is left as it is");

    // A command adds a rule behind the card's back; the card's new rule goes after it.
    StoredRules behind = storedRules();
    // Written straight to the store, so the model still shows one row when the new rule is
    // drafted. A save that wrote the model's own list back would lose \"Night\".
    behind.rules.append(ruleFrom("time=22:00-07:00", "mode=minimal", "Night"));
    ASSERT_TRUE(storeRules(behind));
    model.beginAdd();
    model.draft()->pick(QStringLiteral("countKind"), QStringLiteral("atLeast"));
    model.draft()->pick(QStringLiteral("action"), QStringLiteral("normal"));
    ASSERT_TRUE(model.saveDraft());
    StoredRules kept = storedRules();
    // \"Alone\", then \"Night\" from the command, then the new rule.
    ASSERT_EQ(kept.rules.size(), 3);
    EXPECT_EQ(kept.rules[1].name, "Night");
    EXPECT_EQ(ruleKey(kept.rules[2]), "displays>=2 → mode=normal");
    EXPECT_EQ(kept.unreadable.size(), 1) << "an entry that does not read is never dropped";
    // Saving also brings the command's rule into the card, so the rows go from 1 to 3.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(said.last().value(0).toString(),
              "Rule added: When 2 displays or more are connected, switch to Normal mode");

    // An edit keeps the rule's place; a name a command gave another rule meanwhile is refused, and nothing is lost.
    model.beginEdit(0);
    model.draft()->setName(QStringLiteral("Laptop"));
    ASSERT_TRUE(model.saveDraft());
    EXPECT_EQ(storedRules().rules[0].name, "Laptop");
    // The edit begins before the name changes in the store, so the draft's list of taken names is
    // already out of date when it is saved. The clash can only be found by reading the store
    // again.
    model.beginEdit(2);
    behind = storedRules();
    behind.rules[1].name = QStringLiteral("Late");
    ASSERT_TRUE(storeRules(behind));
    model.draft()->setName(QStringLiteral("late"));
    EXPECT_FALSE(model.saveDraft());
    EXPECT_EQ(said.last().value(0).toString(), "A rule is already called “late”");
    // The second argument marks the message as an error.
    EXPECT_TRUE(said.last().value(1).toBool());
    EXPECT_EQ(storedRules().rules.size(), 3);

    // Moves and removes act on the rule shown, wherever it is kept now.
    ASSERT_TRUE(model.move(2, 0));
    // The order is now the count rule, \"Laptop\", \"Late\", so removing row 1 below takes
    // \"Laptop\" away and leaves \"Late\" in second place.
    EXPECT_EQ(ruleKey(storedRules().rules[0]), "displays>=2 → mode=normal");
    ASSERT_TRUE(model.remove(1));
    EXPECT_EQ(storedRules().rules.size(), 2);
    EXPECT_EQ(storedRules().rules[1].name, "Late");
    // One signal for each write that went through: the added rule, the new name, the move and the
    // removal. The refused save and the changes made directly in the store add none.
    EXPECT_EQ(edited.size(), 4);

    // A store that refuses keeps the rules as they were and says so.
    prefs->failing = true;
    EXPECT_FALSE(model.remove(0));
    EXPECT_EQ(said.last().value(0).toString(), "The rules could not be stored: the preferences refused them.");
    // The row stays on the card, because the rule is still in the store.
    EXPECT_EQ(model.rowCount(), 2);
    prefs->failing = false;
    // The entry that does not parse has come through every write above, whether it added, renamed,
    // moved or removed a rule.
    EXPECT_EQ(storedRules().unreadable.size(), 1);
}

TEST(RulesCard, AddsEditsAndRemovesARuleThroughItsDialog)
{
    // The home, the preferences and the displays are in place before the fixture, because building
    // it runs the whole start-up. The fixture is also destroyed before the home and the
    // preferences, while it may still be waiting for commands to end.
    test::TempHome home;
    test::ScopedPreferences prefs;
    auto screens = std::make_shared<FakeScreens>();
    screens->list = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050), 1.0, QStringLiteral("HDMI-1")}};
    engine::Services::instance().setScreenInfo(screens);
    ScreenFixture f;
    EXPECT_TRUE(f.item("rulesCard")->isVisible());

    // Uses find and not item, which would record a failure whenever the dialog's field does not
    // exist yet.
    const auto dialogShown = [&] { return f.find("ruleName") && f.find("ruleName")->isVisible(); };
    f.click("addRuleButton");
    ASSERT_TRUE(ScreenFixture::waitUntil(dialogShown));
    EXPECT_EQ(f.view().activeFocusItem(), f.item("ruleName")) << "the dialog opens with its name field focused";
    // Escape closes it without keeping anything, and the focus goes back to the button that opened it; the
    // keyboard opens it again.
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !dialogShown(); }));
    EXPECT_EQ(f.view().activeFocusItem(), f.item("addRuleButton"));
    EXPECT_TRUE(storedRules().rules.isEmpty());
    // Space reaches the button only because closing the dialog gave the focus back to it.
    QTest::keyClick(&f.view(), Qt::Key_Space);
    ASSERT_TRUE(ScreenFixture::waitUntil(dialogShown));
    ScreenFixture::settle();
    EXPECT_EQ(f.item("ruleSentence")->property("text").toString(), "Choose at least one condition");
    f.click("ruleDisplayKind_connected");
    ScreenFixture::settle(); // the row of displays is laid out once shown
    f.click("ruleDisplay_HDMI-1");
    f.click("ruleAction_minimal");
    // The text is set on the field itself instead of typed key by key; the toast and the row's
    // title further down show that the draft took it over.
    f.item("ruleName")->setProperty("text", QStringLiteral("Desk"));
    ScreenFixture::settle();
    EXPECT_EQ(f.item("ruleSentence")->property("text").toString(),
              "When “HDMI-1” is connected, switch to Minimal mode");
    f.click("ruleSave");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return storedRules().rules.size() == 1; }));
    EXPECT_EQ(ruleKey(storedRules().rules[0]), "display=HDMI-1 → mode=minimal");
    // Waits for the dialog to go as well as for the row to appear, so that the next click lands on
    // the row's button and not on the dialog.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.find("ruleRow_0") && !dialogShown(); }));
    EXPECT_EQ(f.item("ruleRow_0")->property("title").toString(), "Desk");
    EXPECT_EQ(f.screen()->toasts()->message(), "Rule added: Desk");

    f.click("ruleEdit_0");
    ScreenFixture::settle();
    EXPECT_EQ(f.item("ruleName")->property("text").toString(), "Desk") << "the dialog opens on the rule";
    f.click("ruleAction_normal");
    f.click("ruleSave");
    ASSERT_TRUE(ScreenFixture::waitUntil(
        [&] { return storedRules().rules.value(0).then.mode == Mode::normal && storedRules().rules.size() == 1; }));

    f.click("ruleRemove_0");
    // The store and the card are both awaited, since the row's item may outlast the stored rule
    // for a moment.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return storedRules().rules.isEmpty() && !f.find("ruleRow_0"); }));
    // The services are shared by the whole process, so the fake displays are taken out again
    // before another test runs.
    engine::Services::instance().setScreenInfo(nullptr);
}

TEST(RulesCard, ARuleToastOffersToPauseTheRulesForAnHour)
{
    test::TempHome home;
    test::ScopedPreferences prefs;
    ScreenFixture f;
    f.screen()->actions()->presentRule(applied(Outcome::done(QStringLiteral("Rule “Desk”: Desk loaded"), true)));
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !f.screen()->toasts()->message().isEmpty(); }));
    EXPECT_EQ(f.screen()->toasts()->action(), "Undo");
    EXPECT_EQ(f.screen()->toasts()->secondAction(), QString::fromUtf8(kPauseRulesAction));
    ScreenFixture::settle();

    f.click("mainToastSecondAction");
    // Read right after the click with no waiting, so the pause has to be stored by the time the
    // click has been handled.
    const auto paused = rulesPausedUntil();
    ASSERT_TRUE(paused.has_value());
    const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(*paused);
    // An hour is 3600 seconds. The little time since the click is already gone from it, and the
    // lower bound leaves up to 100 seconds for a slow machine.
    EXPECT_GT(ahead, 3500);
    EXPECT_LE(ahead, 3600);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.item("rulesPaused")->isVisible(); }));
    EXPECT_TRUE(f.item("rulesPaused")->property("text").toString().startsWith("Rules are paused until "));
    // The toast and the card give the same sentence, so the time they name cannot differ.
    EXPECT_EQ(f.screen()->toasts()->message(), f.item("rulesPaused")->property("text").toString());

    f.click("resumeRulesButton");
    EXPECT_FALSE(rulesPausedUntil().has_value());
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !f.item("rulesPaused")->isVisible(); }));

    // A toast of anything else offers no pause.
    f.screen()->actions()->present(applied(Outcome::done(QStringLiteral("Icon size 48 → 64"), true)));
    // The earlier toast may still be up, so the test waits for the new message itself; checking
    // the second action sooner could read that of the old one.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->toasts()->message() == "Icon size 48 → 64"; }));
    EXPECT_TRUE(f.screen()->toasts()->secondAction().isEmpty());
}
