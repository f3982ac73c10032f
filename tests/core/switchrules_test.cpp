// Rules as a pure function of the context, the rules and the rule last in effect.
#include "app/core/switchrules.h"

#include <gtest/gtest.h>

using namespace baylo;

namespace {

SwitchRule rule(const char* when, const char* then, const char* name = "")
{
    auto w = parseConditions(QString::fromUtf8(when));
    auto t = parseAction(QString::fromUtf8(then));
    EXPECT_TRUE(std::holds_alternative<QList<RuleCondition>>(w)) << when;
    EXPECT_TRUE(std::holds_alternative<RuleAction>(t)) << then;
    if (!std::holds_alternative<QList<RuleCondition>>(w) || !std::holds_alternative<RuleAction>(t))
        return {};
    return {QString::fromUtf8(name), std::get<QList<RuleCondition>>(w), std::get<RuleAction>(t)};
}

RuleContext at(const char* time, QStringList displays = {QStringLiteral("Built-in Retina Display")})
{
    RuleContext c{{}, QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm"))};
    for (const QString& d : displays)
        c.displays.append({d, QSize(1920, 1080)});
    return c;
}

} // namespace

TEST(SwitchRules, ConditionsHoldAsWritten)
{
    const QStringList desk = {"Built-in Retina Display", "DELL U2720Q"};
    const struct {
        const char* condition;
        RuleContext context;
        bool holds;
    } cases[] = {
        {"displays=2", at("10:00", desk), true},
        {"displays=2", at("10:00"), false},
        {"displays>=2", at("10:00", {"a", "b", "c"}), true},
        {"displays>=2", at("10:00"), false},
        {"display=DELL U2720Q", at("10:00", desk), true},
        {"display=dell u2720q", at("10:00", desk), true}, // names as the platform gives them, in any case
        {"display=DELL", at("10:00", desk), false},       // a renamed display is another display
        {"display!=DELL U2720Q", at("10:00"), true},
        {"display!=DELL U2720Q", at("10:00", desk), false},
        {"time=09:00-17:00", at("09:00"), true},
        {"time=09:00-17:00", at("17:00"), false}, // the end is not inside
        {"time=22:00-06:30", at("23:59"), true},  // through midnight
        {"time=22:00-06:30", at("00:00"), true},
        {"time=22:00-06:30", at("06:30"), false},
        {"time=22:00-06:30", at("12:00"), false},
        {"time=08:00-08:00", at("03:00"), true}, // equal ends: the whole day
    };
    for (const auto& c : cases) {
        auto parsed = parseCondition(QString::fromUtf8(c.condition));
        ASSERT_TRUE(std::holds_alternative<RuleCondition>(parsed)) << c.condition;
        EXPECT_EQ(conditionHolds(std::get<RuleCondition>(parsed), c.context), c.holds)
            << c.condition << " at " << c.context.time.toString().toStdString();
        EXPECT_EQ(conditionText(std::get<RuleCondition>(parsed)).toLower(), QString::fromUtf8(c.condition).toLower())
            << "reads back";
    }
}

TEST(SwitchRules, BadTextSaysWhatIsWrong)
{
    for (const char* bad : {"displays=0", "displays>2", "time=25:00-06:00", "time=9-17", "screen=2", ""})
        EXPECT_TRUE(std::holds_alternative<QString>(parseConditions(QString::fromUtf8(bad)))) << bad;
    for (const char* bad : {"load=", "mode=tiny", "open=Desk"})
        EXPECT_TRUE(std::holds_alternative<QString>(parseAction(QString::fromUtf8(bad)))) << bad;
    const auto problem = std::get<QString>(parseConditions(QStringLiteral("displays=2,screen=2")));
    EXPECT_TRUE(problem.contains("screen=2")) << problem.toStdString();
}

// A rule acts once when it becomes the first match; the same rule first again, or a pause, does nothing; a
// rule that stops matching and matches again acts again.
TEST(SwitchRules, TheFirstMatchActsOncePerChangeOfContext)
{
    const QList<SwitchRule> rules = {rule("displays>=2", "load=Desk"), rule("time=18:00-23:00", "mode=minimal"),
                                     rule("displays=1", "load=Laptop")};
    const QStringList desk = {"Built-in Retina Display", "LG"};
    struct Step {
        RuleContext context;
        bool paused;
        std::optional<int> applies;
    };
    const Step steps[] = {
        {at("10:00"), false, 2},        // the laptop alone
        {at("10:05"), false, {}},       // the same rule first: already in effect
        {at("10:10", desk), false, 0},  // a display connected
        {at("19:00", desk), false, {}}, // the evening window opens, but the desk rule still comes first
        {at("19:05"), false, 1},        // unplugged in the evening: several match, the first acts
        {at("19:10", desk), true, {}},  // paused: the desk rule comes first, but nothing acts ...
        {at("19:12", desk), false, {}}, // ... nor once resumed, for a change the pause let pass
        {at("19:15"), false, 1},        // a change after the pause acts
        {at("23:30"), false, 2},        {at("23:31", desk), false, 0},
    };
    QString inEffect;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const RuleDecision d = decideRules(rules, steps[i].context, inEffect, steps[i].paused);
        EXPECT_EQ(d.apply, steps[i].applies) << "step " << i;
        inEffect = d.inEffect;
    }
}

TEST(SwitchRules, NoRuleCanSwitchBackAndForth)
{
    // Two rules whose actions undo each other, under a context that does not change: one acts, once.
    const QList<SwitchRule> rules = {rule("displays>=1", "mode=minimal"), rule("displays>=1", "mode=normal")};
    QString inEffect;
    int acted = 0;
    for (int i = 0; i < 10; ++i) {
        const RuleDecision d = decideRules(rules, at("12:00"), inEffect, false);
        acted += d.apply ? 1 : 0;
        inEffect = d.inEffect;
    }
    EXPECT_EQ(acted, 1);
}

TEST(SwitchRules, OneTimerToTheNextWindowEdge)
{
    const QList<SwitchRule> rules = {rule("time=18:00-23:00", "mode=minimal"),
                                     rule("displays=2,time=07:30-09:00", "load=Desk")};
    const struct {
        const char* now;
        const char* next;
    } cases[] = {{"12:00", "18:00"}, {"18:00", "23:00"}, {"23:30", "07:30"}, {"08:59", "09:00"}};
    for (const auto& c : cases) {
        const auto edge = nextRuleEdge(rules, QTime::fromString(QString::fromLatin1(c.now), QStringLiteral("HH:mm")));
        ASSERT_TRUE(edge.has_value()) << c.now;
        EXPECT_EQ(edge->toString(QStringLiteral("HH:mm")), QString::fromLatin1(c.next)) << c.now;
    }
    EXPECT_FALSE(nextRuleEdge({rule("displays=2", "load=Desk")}, QTime(12, 0)).has_value()) << "no window, no timer";
    EXPECT_EQ(untilTimeOfDay(QTime(23, 30), QTime(7, 30)), std::chrono::hours(8));
}

TEST(SwitchRules, StoredRulesReadBackAndKeepWhatTheyCannotRead)
{
    StoredRules stored;
    stored.rules = {rule("displays>=2,time=22:00-06:30", "load=Desk, late", "Night desk"),
                    rule("display!=Built-in Retina Display", "mode=minimal")};
    const QString json = rulesToJson(stored);
    const StoredRules back = rulesFromJson(json);
    EXPECT_EQ(back.rules, stored.rules);

    const QString mixed =
        QStringLiteral(R"([{"when":"displays=2","then":"load=Desk"},{"when":"moon=full","then":"load=X"}])");
    const StoredRules kept = rulesFromJson(mixed);
    ASSERT_EQ(kept.rules.size(), 1);
    ASSERT_EQ(kept.unreadable.size(), 1);
    EXPECT_TRUE(rulesToJson(kept).contains("moon=full")) << "written back as it was";
    EXPECT_EQ(ruleSentence(stored.rules[0]),
              "When 2 displays or more are connected and between 22:00 and 06:30, load Desk, late");
    EXPECT_EQ(ruleSentence(rule("displays=2", "load=Desk")), "When 2 displays are connected, load Desk");
}

TEST(SwitchRules, DisplaysAsThePlatformToolsListThem)
{
    const QList<DisplayInfo> x = displaysFromXrandr(QStringLiteral("Monitors: 2\n"
                                                                   " 0: +*eDP-1 1920/344x1080/194+0+0  eDP-1\n"
                                                                   " 1: +HDMI-1 2560/597x1440/336+1920+0  HDMI-1\n"));
    EXPECT_EQ(x, (QList<DisplayInfo>{{"eDP-1", QSize(1920, 1080)}, {"HDMI-1", QSize(2560, 1440)}}));
    EXPECT_TRUE(displaysFromXrandr(QStringLiteral("Can't open display")).isEmpty());

    const QByteArray mac = R"({"SPDisplaysDataType":[{"sppci_model":"Apple M2","spdisplays_ndrvs":[
        {"_name":"Built-in Liquid Retina XDR Display","_spdisplays_pixels":"3456 x 2234"},
        {"_name":"DELL U2720Q","_spdisplays_resolution":"3840 x 2160 @ 60.00Hz"}]}]})";
    EXPECT_EQ(displaysFromSystemProfiler(mac),
              (QList<DisplayInfo>{{"Built-in Liquid Retina XDR Display", QSize(3456, 2234)},
                                  {"DELL U2720Q", QSize(3840, 2160)}}));
}
