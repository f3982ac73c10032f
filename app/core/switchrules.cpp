/*
 * Reads rule conditions and actions from short texts, writes them back in the same form, and
 * decides which rule acts for given displays and a time of day. Stored rules are JSON entries
 * whose texts pass through the same parsers, so each text written must stay readable by its
 * parser. decideRules remembers nothing itself: the caller passes in the key returned by the
 * previous decision. nextRuleEdge and untilTimeOfDay tell how long until a time window can change
 * the result. The last functions keep the rules and the pause in the preferences and turn the
 * output of platform tools into display lists.
 */
#include "app/core/switchrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace baylo {

namespace {

using Kind = RuleCondition::Kind;

// One or two digits may give the hour, so "7:05" reads and hm later writes it as "07:05". QTime
// refuses values out of range, such as 24:00 or 12:60.
std::optional<QTime> timeOf(const QString& text)
{
    static const QRegularExpression hm(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = hm.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt());
    return t.isValid() ? std::optional(t) : std::nullopt;
}

QString hm(QTime t) { return t.toString(QStringLiteral("HH:mm")); }

// Seconds are dropped, so windows open and close on whole minutes: 18:30:45 counts as 1110.
int minuteOf(QTime t) { return t.hour() * 60 + t.minute(); }

QString displays(int n) { return n == 1 ? QStringLiteral("1 display") : QStringLiteral("%1 displays").arg(n); }

QString conditionPhrase(const RuleCondition& c)
{
    const QString be = c.count == 1 ? QStringLiteral("is") : QStringLiteral("are");
    switch (c.kind) {
    case Kind::displaysEqual:
        return QStringLiteral("%1 %2 connected").arg(displays(c.count), be);
    case Kind::displaysAtLeast:
        return QStringLiteral("%1 or more %2 connected").arg(displays(c.count), be);
    case Kind::displayConnected:
        return QStringLiteral("“%1” is connected").arg(c.display);
    case Kind::displayAbsent:
        return QStringLiteral("“%1” is not connected").arg(c.display);
    case Kind::timeWindow:
        return c.from == c.to ? QStringLiteral("at any time")
                              : QStringLiteral("between %1 and %2").arg(hm(c.from), hm(c.to));
    }
    return {};
}

} // namespace

std::variant<RuleCondition, QString> parseCondition(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression count(QStringLiteral("^displays\\s*(>=|=)\\s*(\\d{1,2})$"));
    if (const auto m = count.match(t); m.hasMatch()) {
        const int n = m.captured(2).toInt();
        // The pattern takes at most two digits, so 1 to 99 can pass. A longer number does not
        // match and ends in the general message below.
        if (n < 1)
            return QStringLiteral("“%1”: the number of displays is at least 1").arg(t);
        return RuleCondition{.kind = m.captured(1) == QLatin1String(">=") ? Kind::displaysAtLeast : Kind::displaysEqual,
                             .count = n};
    }
    // "displays=2" cannot match here, since only spaces may stand between "display" and the sign.
    // Everything after the sign is the name, spaces inside it included.
    static const QRegularExpression display(QStringLiteral("^display\\s*(!=|=)\\s*(.+)$"));
    if (const auto m = display.match(t); m.hasMatch()) {
        return RuleCondition{.kind =
                                 m.captured(1) == QLatin1String("!=") ? Kind::displayAbsent : Kind::displayConnected,
                             .display = m.captured(2).trimmed()};
    }
    // The start runs up to the first hyphen, and timeOf checks both halves. A text with the right
    // shape but a bad time thus gets its own message instead of the general one.
    static const QRegularExpression window(QStringLiteral("^time\\s*=\\s*([^-]+)-(.+)$"));
    if (const auto m = window.match(t); m.hasMatch()) {
        const auto from = timeOf(m.captured(1));
        const auto to = timeOf(m.captured(2));
        if (!from || !to)
            return QStringLiteral("“%1”: a time window is HH:MM-HH:MM, for example time=18:00-23:30").arg(t);
        return RuleCondition{.kind = Kind::timeWindow, .from = *from, .to = *to};
    }
    return QStringLiteral("“%1” is not a condition: use displays=N, displays>=N, display=NAME, display!=NAME or "
                          "time=HH:MM-HH:MM")
        .arg(t);
}

std::variant<QList<RuleCondition>, QString> parseConditions(const QString& text)
{
    QList<RuleCondition> all;
    for (const QString& part : text.split(QLatin1Char(','))) {
        // Empty parts are skipped, so a trailing comma does no harm. A text of nothing but commas
        // still fails below, as no condition is left.
        if (part.trimmed().isEmpty())
            continue;
        auto one = parseCondition(part);
        if (auto* problem = std::get_if<QString>(&one))
            return *problem;
        all.append(std::get<RuleCondition>(one));
    }
    if (all.isEmpty())
        return QStringLiteral("a rule needs at least one condition");
    return all;
}

std::variant<RuleAction, QString> parseAction(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("load="))) {
        const QString name = t.mid(5).trimmed();
        if (name.isEmpty())
            return QStringLiteral("load= needs a preset's name");
        return RuleAction{.kind = RuleAction::Kind::loadPreset, .preset = name};
    }
    if (t == QLatin1String("mode=minimal") || t == QLatin1String("mode=normal"))
        return RuleAction{.kind = RuleAction::Kind::setMode,
                          .mode = t.endsWith(QLatin1String("minimal")) ? Mode::minimal : Mode::normal};
    return QStringLiteral("“%1” is not an action: use load=NAME, mode=minimal or mode=normal").arg(t);
}

// This text goes into the stored JSON and into ruleKey. Changing its form would make kept rules
// unreadable or alter the keys that decisions are compared by.
QString conditionText(const RuleCondition& c)
{
    switch (c.kind) {
    case Kind::displaysEqual:
        return QStringLiteral("displays=%1").arg(c.count);
    case Kind::displaysAtLeast:
        return QStringLiteral("displays>=%1").arg(c.count);
    case Kind::displayConnected:
        return QStringLiteral("display=") + c.display;
    case Kind::displayAbsent:
        return QStringLiteral("display!=") + c.display;
    case Kind::timeWindow:
        return QStringLiteral("time=%1-%2").arg(hm(c.from), hm(c.to));
    }
    return {};
}

QString conditionsText(const QList<RuleCondition>& when)
{
    QStringList parts;
    for (const RuleCondition& c : when)
        parts.append(conditionText(c));
    return parts.join(QLatin1Char(','));
}

// Reading the text back relies on modeText giving the exact words that parseAction compares with.
QString actionText(const RuleAction& a)
{
    return a.kind == RuleAction::Kind::loadPreset ? QStringLiteral("load=") + a.preset
                                                  : QStringLiteral("mode=") + modeText(a.mode);
}

QString ruleSentence(const SwitchRule& rule)
{
    QStringList phrases;
    for (const RuleCondition& c : rule.when)
        phrases.append(conditionPhrase(c));
    QString when = phrases.join(QStringLiteral(" and "));
    const QString then =
        rule.then.kind == RuleAction::Kind::loadPreset
            ? QStringLiteral("load %1").arg(rule.then.preset)
            : QStringLiteral("switch to %1 mode")
                  .arg(rule.then.mode == Mode::minimal ? QStringLiteral("Minimal") : QStringLiteral("Normal"));
    // Both texts are put in by one arg call, so a "%2" inside a display's name is not taken for a
    // placeholder.
    return QStringLiteral("When %1, %2").arg(when, then);
}

QString ruleTitle(const SwitchRule& rule) { return rule.name.isEmpty() ? ruleSentence(rule) : rule.name; }

// The name is left out, so renaming a rule does not make it act again, while changing a condition
// or the action does. Two rules with the same conditions and action share a key, such as
// "displays=2 → load=Desk".
QString ruleKey(const SwitchRule& rule)
{
    return conditionsText(rule.when) + QStringLiteral(" → ") + actionText(rule.then);
}

bool conditionHolds(const RuleCondition& c, const RuleContext& context)
{
    const auto named = [&] {
        return std::any_of(context.displays.begin(), context.displays.end(),
                           [&](const DisplayInfo& d) { return d.name.compare(c.display, Qt::CaseInsensitive) == 0; });
    };
    switch (c.kind) {
    case Kind::displaysEqual:
        return context.displays.size() == c.count;
    case Kind::displaysAtLeast:
        return context.displays.size() >= c.count;
    case Kind::displayConnected:
        return named();
    case Kind::displayAbsent:
        return !named();
    case Kind::timeWindow: {
        if (c.from == c.to)
            return true;
        const int now = minuteOf(context.time);
        const int from = minuteOf(c.from);
        const int to = minuteOf(c.to);
        // A window whose end comes first runs through midnight. For 22:00-06:30 the bounds are
        // 1320 and 390: 23:00 (1380) holds by the first test, 06:29 (389) by the second, and 06:30
        // (390) by neither.
        return from < to ? now >= from && now < to : now >= from || now < to;
    }
    }
    return false;
}

bool ruleMatches(const SwitchRule& rule, const RuleContext& context)
{
    // all_of is true for an empty list, so without the first test a rule with no conditions would
    // match in every context.
    return !rule.when.isEmpty() && std::all_of(rule.when.begin(), rule.when.end(),
                                               [&](const RuleCondition& c) { return conditionHolds(c, context); });
}

// The order of the list is the priority: a later rule is not looked at once an earlier one
// matches.
std::optional<int> firstMatch(const QList<SwitchRule>& rules, const RuleContext& context)
{
    for (int i = 0; i < rules.size(); ++i) {
        if (ruleMatches(rules[i], context))
            return i;
    }
    return std::nullopt;
}

RuleDecision decideRules(const QList<SwitchRule>& rules, const RuleContext& context, const QString& inEffect,
                         bool paused)
{
    const std::optional<int> first = firstMatch(rules, context);
    // No match gives an empty key, which the caller must remember too. If a rule stops matching
    // and later matches again, its key then differs from the empty one and the rule acts again.
    const QString key = first ? ruleKey(rules[*first]) : QString();
    // While paused the context is still followed: a resume does not act on a change it let pass.
    if (key == inEffect || !first || paused)
        return {std::nullopt, key};
    return {first, key};
}

std::optional<QTime> nextRuleEdge(const QList<SwitchRule>& rules, QTime now)
{
    std::optional<int> best;
    const int at = minuteOf(now);
    for (const SwitchRule& rule : rules) {
        for (const RuleCondition& c : rule.when) {
            // A whole-day window neither opens nor closes, so it needs no timer.
            if (c.kind != Kind::timeWindow || c.from == c.to)
                continue;
            // Both ends count, since another rule may become the first match when a window closes.
            // At 18:30 (1110), an edge at 18:00 (1080) is 1410 minutes ahead and one at 23:00
            // (1380) is 270, so 23:00 wins.
            for (const QTime edge : {c.from, c.to}) {
                // Minutes after now, 1…1440: an edge this very minute comes round tomorrow.
                int ahead = (minuteOf(edge) - at + 1440) % 1440;
                if (ahead == 0)
                    ahead = 1440;
                if (!best || ahead < *best)
                    best = ahead;
            }
        }
    }
    if (!best)
        return std::nullopt;
    // The remainder wraps past midnight: at 23:00 (1380) with 450 minutes to go, 1830 becomes 390,
    // which is 06:30.
    return QTime(0, 0).addSecs((at + *best) % 1440 * 60);
}

std::chrono::milliseconds untilTimeOfDay(QTime now, QTime edge)
{
    // Negative when the edge lies earlier in the day. From 23:00 to 06:30 this is -59,400,000, and
    // adding a day gives 27,000,000, or 7.5 hours. Zero becomes a full day, so a timer set exactly
    // on an edge does not fire again at once.
    qint64 ms = now.msecsTo(edge);
    if (ms <= 0)
        ms += 24LL * 3600 * 1000;
    return std::chrono::milliseconds(ms);
}

StoredRules rulesFromJson(const QString& json)
{
    StoredRules stored;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        auto when = parseConditions(o.value(QLatin1String("when")).toString());
        auto then = parseAction(o.value(QLatin1String("then")).toString());
        if (!v.isObject() || !std::holds_alternative<QList<RuleCondition>>(when) ||
            !std::holds_alternative<RuleAction>(then)) {
            // A JSON document holds an array or an object at its top, so the entry is wrapped in
            // an array of one to keep values of any type. rulesToJson unwraps it.
            stored.unreadable.append(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
            continue;
        }
        stored.rules.append({o.value(QLatin1String("name")).toString(), std::get<QList<RuleCondition>>(when),
                             std::get<RuleAction>(then)});
    }
    return stored;
}

QString rulesToJson(const StoredRules& stored)
{
    QJsonArray list;
    for (const SwitchRule& r : stored.rules) {
        QJsonObject o{{QStringLiteral("when"), conditionsText(r.when)}, {QStringLiteral("then"), actionText(r.then)}};
        if (!r.name.isEmpty())
            o.insert(QStringLiteral("name"), r.name);
        list.append(o);
    }
    for (const QByteArray& raw : stored.unreadable) {
        const QJsonArray one = QJsonDocument::fromJson(raw).array();
        // Bytes that do not parse give an empty array, and nothing is added for them.
        if (!one.isEmpty())
            list.append(one.first());
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace baylo

#include "engine/services.h"

namespace baylo {

namespace {

constexpr auto kRulesKey = "rules";
constexpr auto kPauseKey = "rulesPausedUntil";

} // namespace

StoredRules storedRules()
{
    const auto prefs = engine::Services::instance().preferences();
    return prefs ? rulesFromJson(prefs->string(QLatin1String(kRulesKey))) : StoredRules{};
}

// The whole list is replaced, so the caller must pass on the unreadable entries it got from
// storedRules, or they are lost. Without preferences the result is false.
bool storeRules(const StoredRules& stored)
{
    const auto prefs = engine::Services::instance().preferences();
    return prefs && prefs->setString(QLatin1String(kRulesKey), rulesToJson(stored));
}

std::optional<QDateTime> rulesPausedUntil(const QDateTime& now)
{
    const auto prefs = engine::Services::instance().preferences();
    if (!prefs)
        return std::nullopt;
    const QDateTime until = QDateTime::fromString(prefs->string(QLatin1String(kPauseKey)), Qt::ISODate);
    // A pause that has run out reads as none, so nothing has to clear it. It ends at the very
    // moment it names.
    return until.isValid() && until > now ? std::optional(until) : std::nullopt;
}

bool pauseRules(std::optional<QDateTime> until)
{
    const auto prefs = engine::Services::instance().preferences();
    // The time is stored in UTC because the ISO text of a local time carries no offset and would
    // depend on the reader's time zone. Passing nullopt stores an empty text, which reads as no
    // pause.
    return prefs &&
           prefs->setString(QLatin1String(kPauseKey), until ? until->toUTC().toString(Qt::ISODate) : QString());
}

QList<DisplayInfo> displaysFromXrandr(const QString& out)
{
    // " 0: +*HDMI-1 1920/527x1080/296+0+0  HDMI-1": the monitor's name ends the line.
    static const QRegularExpression line(
        QStringLiteral("^\\s*\\d+:\\s+\\S+\\s+(\\d+)/\\d+x(\\d+)/\\d+[+-]\\d+[+-]\\d+\\s+(.+?)\\s*$"));
    QList<DisplayInfo> all;
    for (const QString& l : out.split(QLatin1Char('\n'))) {
        // Lines of another shape, such as the "Monitors: 1" heading, do not match and are skipped.
        // The sample line gives HDMI-1 with 1920 by 1080; the numbers after the slashes are not
        // captured.
        const auto m = line.match(l);
        if (m.hasMatch())
            all.append({m.captured(3), QSize(m.captured(1).toInt(), m.captured(2).toInt())});
    }
    return all;
}

QList<DisplayInfo> displaysFromSystemProfiler(const QByteArray& json)
{
    // {"SPDisplaysDataType": [{"spdisplays_ndrvs": [{"_name": …, "_spdisplays_pixels": "3456 x 2234"}]}]}
    static const QRegularExpression pixels(QStringLiteral("(\\d+)\\s*x\\s*(\\d+)"));
    QList<DisplayInfo> all;
    // A missing or differently typed level turns into an empty array or object, so unexpected
    // output gives an empty list.
    const QJsonArray gpus = QJsonDocument::fromJson(json).object().value(QLatin1String("SPDisplaysDataType")).toArray();
    for (const QJsonValue& gpu : gpus) {
        for (const QJsonValue& d : gpu.toObject().value(QLatin1String("spdisplays_ndrvs")).toArray()) {
            const QJsonObject o = d.toObject();
            QString size = o.value(QLatin1String("_spdisplays_resolution")).toString();
            if (size.isEmpty())
                size = o.value(QLatin1String("_spdisplays_pixels")).toString();
            // The pattern is not anchored, so text after the size does not matter: "1728 x 1117 @
            // 120.00Hz" gives 1728 by 1117.
            const auto m = pixels.match(size);
            // A display without a readable size is still listed, since the conditions count
            // displays and compare names but do not look at sizes.
            all.append({o.value(QLatin1String("_name")).toString(),
                        m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize()});
        }
    }
    return all;
}

} // namespace baylo
