#pragma once

#include "app/dock/dockkeys.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QTime>

#include <chrono>
#include <optional>
#include <variant>

namespace baylo {

// A display as the platform names it ("Built-in Retina Display", an output such as "HDMI-1").
struct DisplayInfo {
    QString name;
    QSize size;

    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// What the rules look at: the displays connected and the local time of day.
struct RuleContext {
    QList<DisplayInfo> displays;
    QTime time;
};

// One condition of a rule; a rule's conditions must all hold.
struct RuleCondition {
    enum class Kind { displaysEqual, displaysAtLeast, displayConnected, displayAbsent, timeWindow };
    Kind kind = Kind::displaysEqual;
    int count = 0;   // displays=N, displays>=N
    QString display; // display=NAME, display!=NAME
    QTime from;      // time=HH:MM-HH:MM: from its start up to (not including) its end, through midnight when the
    QTime to;        // end comes first; equal start and end is the whole day

    friend bool operator==(const RuleCondition&, const RuleCondition&) = default;
};

// What a rule does: load a preset by name, or switch the mode.
struct RuleAction {
    enum class Kind { loadPreset, setMode };
    Kind kind = Kind::loadPreset;
    QString preset;
    Mode mode = Mode::normal;

    friend bool operator==(const RuleAction&, const RuleAction&) = default;
};

struct SwitchRule {
    QString name; // may be empty: the rule is then named by its sentence
    QList<RuleCondition> when;
    RuleAction then;

    friend bool operator==(const SwitchRule&, const SwitchRule&) = default;
};

// A condition or action as typed ("displays>=2", "display!=Built-in Retina Display", "time=22:00-06:30",
// "load=Desk", "mode=minimal"), or why it is not one.
[[nodiscard]] std::variant<RuleCondition, QString> parseCondition(const QString& text);
// Several conditions separated by commas; a display's name may not hold a comma.
[[nodiscard]] std::variant<QList<RuleCondition>, QString> parseConditions(const QString& text);
[[nodiscard]] std::variant<RuleAction, QString> parseAction(const QString& text);
// The texts parse reads back.
[[nodiscard]] QString conditionText(const RuleCondition& c);
[[nodiscard]] QString conditionsText(const QList<RuleCondition>& when);
[[nodiscard]] QString actionText(const RuleAction& a);

// "When 2 displays are connected and between 18:00 and 23:00, load Desk".
[[nodiscard]] QString ruleSentence(const SwitchRule& rule);
// The rule's name, or its sentence when it has none.
[[nodiscard]] QString ruleTitle(const SwitchRule& rule);
// What identifies a rule while rules are added and removed around it: its conditions and action.
[[nodiscard]] QString ruleKey(const SwitchRule& rule);

[[nodiscard]] bool conditionHolds(const RuleCondition& c, const RuleContext& context);
[[nodiscard]] bool ruleMatches(const SwitchRule& rule, const RuleContext& context);
// The first rule whose conditions all hold, or none.
[[nodiscard]] std::optional<int> firstMatch(const QList<SwitchRule>& rules, const RuleContext& context);

// What the rules decide for a new context. `inEffect` is the key of the rule that matched first at the last
// decision (empty for none); a rule acts only when it becomes the first match, so a context that keeps the same
// rule first never applies it again, and two rules can never switch the Dock back and forth.
struct RuleDecision {
    std::optional<int> apply; // the rule to apply now
    QString inEffect;         // the key to remember for the next decision
};
[[nodiscard]] RuleDecision decideRules(const QList<SwitchRule>& rules, const RuleContext& context,
                                       const QString& inEffect, bool paused);

// The next time of day after `now` at which a time window of the rules opens or closes; none without windows.
[[nodiscard]] std::optional<QTime> nextRuleEdge(const QList<SwitchRule>& rules, QTime now);
// How long from `now` until `edge` comes round (a full day when it is now).
[[nodiscard]] std::chrono::milliseconds untilTimeOfDay(QTime now, QTime edge);

// The rules as the preferences keep them: a JSON list of {name, when, then}, the texts parse reads. An entry that
// does not read (written by hand, or by a newer Baylo) is kept as it is, after the others, and never acted on.
struct StoredRules {
    QList<SwitchRule> rules;
    QList<QByteArray> unreadable; // each entry's JSON
};
[[nodiscard]] StoredRules rulesFromJson(const QString& json);
[[nodiscard]] QString rulesToJson(const StoredRules& stored);

} // namespace baylo

namespace baylo {

// The rules the user keeps, from the preferences the window and the command line share; none without a store.
[[nodiscard]] StoredRules storedRules();
// False when the store refused.
[[nodiscard]] bool storeRules(const StoredRules& stored);
// Until when the rules do not act; none when they do.
[[nodiscard]] std::optional<QDateTime> rulesPausedUntil(const QDateTime& now = QDateTime::currentDateTimeUtc());
[[nodiscard]] bool pauseRules(std::optional<QDateTime> until);

// The displays as `xrandr --listmonitors` (X11) or `system_profiler SPDisplaysDataType -json` (macOS) print them.
[[nodiscard]] QList<DisplayInfo> displaysFromXrandr(const QString& out);
[[nodiscard]] QList<DisplayInfo> displaysFromSystemProfiler(const QByteArray& json);

} // namespace baylo
