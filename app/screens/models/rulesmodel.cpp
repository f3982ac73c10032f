/*
 * Keeps the list of stored switching rules for display, and a draft through which one of them is
 * added or changed. A draft starts in RulesModel::beginAdd() or beginEdit(), is altered by pick()
 * and the setters, and becomes a rule, or a sentence saying what is wrong, in RuleDraft::rule().
 * saveDraft(), move() and remove() all go through rewrite(), which reads the store afresh, applies
 * one change and writes it before showing it. m_stored is thus a snapshot for the view, and rules
 * are found again in the store by value, not by row.
 */
#include "app/screens/models/rulesmodel.h"

#include "app/core/appcore.h"
#include "app/presets/presetname.h"

#include <QTimer>

#include <algorithm>

namespace baylo {

namespace {

using Kind = RuleCondition::Kind;

// `text` is what the user sees and `value` is what comes back to pick(), so a label can be
// reworded freely, while a value must stay in step with the strings compared there.
QVariantMap chip(const QString& text, const QString& value, bool checked)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}, {QStringLiteral("checked"), checked}};
}

// The names offered, and `current` after them when it is none of them (a display not connected now, a preset
// since deleted).
QVariantList nameChips(QStringList offered, const QString& current, const QString& missingNote)
{
    QVariantList chips;
    offered.removeDuplicates();
    bool found = false;
    for (const QString& name : offered) {
        // Case is ignored, so a rule kept with "studio" checks the offered "Studio" instead of
        // adding a second chip. An empty `current` checks nothing.
        const bool checked = !current.isEmpty() && name.compare(current, Qt::CaseInsensitive) == 0;
        found = found || checked;
        chips.append(chip(name, name, checked));
    }
    // The note is only in the text: for a missing "Studio" the chip reads "Studio (not connected
    // now)" while its value stays "Studio", so picking it again does not put the note into the
    // rule.
    if (!current.isEmpty() && !found)
        chips.append(chip(missingNote.isEmpty() ? current : missingNote.arg(current), current, true));
    return chips;
}

QString pausedSentence()
{
    const auto until = rulesPausedUntil();
    return until
               ? QStringLiteral("Rules are paused until %1").arg(until->toLocalTime().toString(QStringLiteral("HH:mm")))
               : QString();
}

} // namespace

RuleDraft::RuleDraft(QObject* parent)
    : QObject(parent)
{
}

// Every field is reset first, so nothing of the previous draft remains. The first condition of
// each sort fills the dialog's fields; further ones, and kinds without a field, go to m_others and
// return to the rule in rule(). With two time windows, the first sets m_from and m_to and the
// second is carried along in m_others.
void RuleDraft::begin(const std::optional<SwitchRule>& rule, const QStringList& displays, const QStringList& presets,
                      const QStringList& taken)
{
    m_editing = rule.has_value();
    m_name.clear();
    m_count = Count::any;
    m_displays = 2;
    m_display = Display::any;
    m_displayName.clear();
    m_timed = false;
    m_from = QStringLiteral("09:00");
    m_to = QStringLiteral("17:00");
    m_action = Action::load;
    m_preset.clear();
    m_others.clear();
    m_offeredDisplays = displays;
    m_offeredPresets = presets;
    m_taken = taken;
    if (rule) {
        m_name = rule->name;
        bool count = false;
        bool display = false;
        for (const RuleCondition& c : rule->when) {
            if (!count && (c.kind == Kind::displaysEqual || c.kind == Kind::displaysAtLeast)) {
                count = true;
                m_count = c.kind == Kind::displaysEqual ? Count::exactly : Count::atLeast;
                m_displays = c.count;
            } else if (!display && (c.kind == Kind::displayConnected || c.kind == Kind::displayAbsent)) {
                display = true;
                m_display = c.kind == Kind::displayConnected ? Display::connected : Display::absent;
                m_displayName = c.display;
            } else if (!m_timed && c.kind == Kind::timeWindow) {
                m_timed = true;
                m_from = c.from.toString(QStringLiteral("HH:mm"));
                m_to = c.to.toString(QStringLiteral("HH:mm"));
            } else {
                m_others.append(c);
            }
        }
        // Whatever is not loadPreset is read as a mode switch, and whatever is not minimal as
        // normal, so a new kind of action needs a branch of its own both here and in rule().
        if (rule->then.kind == RuleAction::Kind::loadPreset) {
            m_action = Action::load;
            m_preset = rule->then.preset;
        } else {
            m_action = rule->then.mode == Mode::minimal ? Action::minimal : Action::normal;
        }
    } else if (!presets.isEmpty()) {
        // A new rule starts with a preset already chosen; with none on offer m_preset stays empty
        // and rule() explains why.
        m_preset = presets.first();
    }
    // Sent once, after all fields are set: every property notifies through this signal, and an
    // earlier one would let bindings read a half-filled draft.
    emit changed();
}

void RuleDraft::setName(const QString& name)
{
    // std::exchange() stores the new text and returns the old, so writing back the same text sends
    // no signal. The text is kept as typed, spaces included; trimming waits until rule().
    if (std::exchange(m_name, name) != name)
        emit changed();
}

void RuleDraft::setDisplayName(const QString& name)
{
    if (std::exchange(m_displayName, name) != name)
        emit changed();
}

// The text may be half typed, such as "18:". It is kept as it is and parsed only in rule(), so
// problem() can follow the typing.
void RuleDraft::setFrom(const QString& text)
{
    if (std::exchange(m_from, text) != text)
        emit changed();
}

void RuleDraft::setTo(const QString& text)
{
    if (std::exchange(m_to, text) != text)
        emit changed();
}

QVariantList RuleDraft::countKinds() const
{
    return {chip(QStringLiteral("Any number"), QStringLiteral("any"), m_count == Count::any),
            chip(QStringLiteral("Exactly"), QStringLiteral("exactly"), m_count == Count::exactly),
            chip(QStringLiteral("At least"), QStringLiteral("atLeast"), m_count == Count::atLeast)};
}

// Offers 1 to 4, and the chosen number after them when it is larger: with m_displays at 6 the loop
// runs to 6 but skips 5, giving 1, 2, 3, 4, 6. Without the extra chip such a rule would show none
// checked.
QVariantList RuleDraft::counts() const
{
    QVariantList chips;
    for (int n = 1; n <= std::max(4, m_displays); ++n) {
        if (n <= 4 || n == m_displays)
            chips.append(chip(QString::number(n), QString::number(n), n == m_displays));
    }
    return chips;
}

QVariantList RuleDraft::displayKinds() const
{
    return {chip(QStringLiteral("Any"), QStringLiteral("any"), m_display == Display::any),
            chip(QStringLiteral("Connected"), QStringLiteral("connected"), m_display == Display::connected),
            chip(QStringLiteral("Not connected"), QStringLiteral("absent"), m_display == Display::absent)};
}

QVariantList RuleDraft::displayNames() const
{
    return nameChips(m_offeredDisplays, m_displayName.trimmed(), QStringLiteral("%1 (not connected now)"));
}

QVariantList RuleDraft::timeKinds() const
{
    return {chip(QStringLiteral("At any time"), QStringLiteral("any"), !m_timed),
            chip(QStringLiteral("Between"), QStringLiteral("between"), m_timed)};
}

QVariantList RuleDraft::actionKinds() const
{
    return {chip(QStringLiteral("Load a preset"), QStringLiteral("load"), m_action == Action::load),
            chip(QStringLiteral("Switch to Minimal"), QStringLiteral("minimal"), m_action == Action::minimal),
            chip(QStringLiteral("Switch to Normal"), QStringLiteral("normal"), m_action == Action::normal)};
}

QVariantList RuleDraft::presetNames() const
{
    return nameChips(m_offeredPresets, m_preset, QStringLiteral("%1 (no such preset)"));
}

// An unknown value falls back to its row's default (any number, any display, any time, load), and
// a count that is not a number becomes 0 and is clamped to 1. An unknown row returns before the
// signal and changes nothing. Unlike the setters, this signals even when the value was already
// chosen.
void RuleDraft::pick(const QString& row, const QString& value)
{
    if (row == QLatin1String("countKind"))
        m_count = value == QLatin1String("exactly")   ? Count::exactly
                  : value == QLatin1String("atLeast") ? Count::atLeast
                                                      : Count::any;
    else if (row == QLatin1String("count"))
        m_displays = std::clamp(value.toInt(), 1, 99);
    else if (row == QLatin1String("displayKind"))
        m_display = value == QLatin1String("connected") ? Display::connected
                    : value == QLatin1String("absent")  ? Display::absent
                                                        : Display::any;
    else if (row == QLatin1String("displayName"))
        m_displayName = value;
    else if (row == QLatin1String("timeKind"))
        m_timed = value == QLatin1String("between");
    else if (row == QLatin1String("action"))
        m_action = value == QLatin1String("minimal")  ? Action::minimal
                   : value == QLatin1String("normal") ? Action::normal
                                                      : Action::load;
    else if (row == QLatin1String("preset"))
        m_preset = value;
    else
        return;
    emit changed();
}

// Checks the fields in a fixed order and returns at the first problem. It stores nothing, and
// sentence(), problem() and saveDraft() each call it anew, so they agree on whether the draft is
// valid. Conditions come out as count, display, time and then m_others, whatever order the edited
// rule had them in.
std::variant<SwitchRule, QString> RuleDraft::rule() const
{
    SwitchRule rule;
    rule.name = m_name.trimmed();
    // A name is optional: an unnamed rule skips both checks, so several rules may go without one.
    if (!rule.name.isEmpty()) {
        if (const QString problem = oneLineNameProblem(rule.name, QStringLiteral("A rule's name")); !problem.isEmpty())
            return problem;
        // These names were gathered when the dialog opened and leave out the edited rule, so it
        // may keep its own. saveDraft() checks again against the rules stored by then.
        for (const QString& other : m_taken) {
            if (other.compare(rule.name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("A rule is already called “%1”").arg(rule.name);
        }
    }
    if (m_count != Count::any) {
        RuleCondition count;
        count.kind = m_count == Count::exactly ? Kind::displaysEqual : Kind::displaysAtLeast;
        count.count = m_displays;
        rule.when.append(count);
    }
    if (m_display != Display::any) {
        const QString name = m_displayName.trimmed();
        if (name.isEmpty())
            return QStringLiteral("Choose the display, or type its name");
        // The kept form joins conditions with commas.
        if (name.contains(QLatin1Char(',')))
            return QStringLiteral("A display's name cannot hold a comma");
        RuleCondition display;
        display.kind = m_display == Display::connected ? Kind::displayConnected : Kind::displayAbsent;
        display.display = name;
        rule.when.append(display);
    }
    if (m_timed) {
        // The fields go through the condition parser as text, for example "time=09:00-17:00", so
        // the dialog accepts no window the parser refuses. Passing both to one arg() call keeps a
        // "%2" typed into the first field from being replaced.
        auto window = parseCondition(QStringLiteral("time=%1-%2").arg(m_from.trimmed(), m_to.trimmed()));
        if (std::holds_alternative<QString>(window))
            return QStringLiteral("A time is HH:MM, for example 18:30");
        rule.when.append(std::get<RuleCondition>(window));
    }
    // Added before the check for emptiness, so a rule whose only conditions have no field in the
    // dialog can still be saved.
    rule.when.append(m_others);
    if (rule.when.isEmpty())
        return QStringLiteral("Choose at least one condition");
    switch (m_action) {
    case Action::load:
        if (m_preset.trimmed().isEmpty())
            return m_offeredPresets.isEmpty() ? QStringLiteral("Save a preset first: there is none to load")
                                              : QStringLiteral("Choose the preset to load");
        rule.then.kind = RuleAction::Kind::loadPreset;
        rule.then.preset = m_preset.trimmed();
        break;
    case Action::minimal:
    case Action::normal:
        rule.then.kind = RuleAction::Kind::setMode;
        rule.then.mode = m_action == Action::minimal ? Mode::minimal : Mode::normal;
        break;
    }
    return rule;
}

QString RuleDraft::sentence() const
{
    const auto r = rule();
    return std::holds_alternative<SwitchRule>(r) ? ruleSentence(std::get<SwitchRule>(r)) : QString();
}

// Empty exactly when rule() makes a rule, since each problem it returns has text.
QString RuleDraft::problem() const
{
    const auto r = rule();
    return std::holds_alternative<QString>(r) ? std::get<QString>(r) : QString();
}

QString RuleDraft::kept() const
{
    if (m_others.isEmpty())
        return {};
    QStringList phrases;
    for (const RuleCondition& c : m_others)
        phrases.append(conditionText(c));
    return QStringLiteral("Also kept as it is: %1").arg(phrases.join(QStringLiteral(", ")));
}

RulesModel::RulesModel(AppCore& core, DisplaySource displays, QObject* parent)
    : QAbstractListModel(parent)
    , m_core(core)
    , m_displays(std::move(displays))
    , m_draft(new RuleDraft(this))
    , m_stored(storedRules())
    , m_pausedText(pausedSentence())
{
}

int RulesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_stored.rules.size()); }

QVariant RulesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_stored.rules.size())
        return {};
    const SwitchRule& rule = m_stored.rules[index.row()];
    switch (role) {
    case TitleRole:
        return ruleTitle(rule);
    case SentenceRole:
        return ruleSentence(rule);
    case NamedRole:
        return !rule.name.isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> RulesModel::roleNames() const
{
    return {{TitleRole, "title"}, {SentenceRole, "sentence"}, {NamedRole, "named"}};
}

QString RulesModel::unreadableText() const
{
    const qsizetype n = m_stored.unreadable.size();
    if (n == 0)
        return {};
    return n == 1 ? QStringLiteral("1 kept rule could not be read; it is left as it is")
                  : QStringLiteral("%1 kept rules could not be read; they are left as they are").arg(n);
}

// The only place that replaces m_stored after construction. The new list may differ from the old
// in any way, hence a full reset. countChanged() also covers the unreadable rules, because
// unreadableText notifies through it, and it comes after the reset so that listeners read the new
// list.
void RulesModel::show(StoredRules stored)
{
    // Compared before the move below, which overwrites the old sizes.
    const bool sameCount =
        stored.rules.size() == m_stored.rules.size() && stored.unreadable.size() == m_stored.unreadable.size();
    beginResetModel();
    m_stored = std::move(stored);
    endResetModel();
    if (!sameCount)
        emit countChanged();
    const QString paused = pausedSentence();
    if (std::exchange(m_pausedText, paused) != paused)
        emit pausedChanged();
    // The note goes when the pause ends, without anything looking in between.
    if (const auto until = rulesPausedUntil()) {
        // The extra second makes up for the coarse timer, which keeps time only to about a second:
        // a pause with 3600 s left waits 3,601,000 ms. Each call starts a timer of its own; one
        // that fires after the pause was lengthened finds the sentence unchanged and sends
        // nothing.
        const qint64 ms = QDateTime::currentDateTimeUtc().msecsTo(*until) + 1000;
        QTimer::singleShot(std::chrono::milliseconds(ms), Qt::VeryCoarseTimer, this, [this] {
            const QString now = pausedSentence();
            if (std::exchange(m_pausedText, now) != now)
                emit pausedChanged();
        });
    }
}

void RulesModel::reload() { show(storedRules()); }

void RulesModel::beginAdd()
{
    // Without this, a rule left from an earlier beginEdit() would be replaced by saveDraft()
    // instead of the new one being appended.
    m_editing.reset();
    reload();
    QStringList names;
    for (const SwitchRule& r : m_stored.rules)
        names.append(r.name);
    QStringList presets;
    for (const Preset& p : m_core.presets().presets())
        presets.append(p.name());
    m_draft->begin(std::nullopt, m_displays ? m_displays() : QStringList(), presets, names);
}

// Does not reload first, because `row` counts in the list as shown and could point at another rule
// afterwards. The whole rule is copied to m_editing, by which saveDraft() finds it even if it has
// moved. A row out of range leaves the draft alone.
void RulesModel::beginEdit(int row)
{
    if (row < 0 || row >= m_stored.rules.size())
        return;
    m_editing = m_stored.rules[row];
    QStringList names;
    for (int i = 0; i < m_stored.rules.size(); ++i) {
        if (i != row)
            names.append(m_stored.rules[i].name);
    }
    QStringList presets;
    for (const Preset& p : m_core.presets().presets())
        presets.append(p.name());
    m_draft->begin(m_editing, m_displays ? m_displays() : QStringList(), presets, names);
}

// `change` edits a fresh copy of the store and returns false to give up; nothing is then written,
// but the copy is still shown. It must therefore leave the rules untouched when it returns false,
// or the list would show something never stored. rulesEdited() is sent only after a successful
// write.
bool RulesModel::rewrite(const std::function<bool(StoredRules&)>& change)
{
    StoredRules now = storedRules();
    if (!change(now)) {
        show(std::move(now));
        return false;
    }
    if (!storeRules(now)) {
        // Read again, since `now` already holds the change that was refused.
        show(storedRules());
        emit said(QStringLiteral("The rules could not be stored: the preferences refused them."), true);
        return false;
    }
    show(std::move(now));
    emit rulesEdited();
    return true;
}

bool RulesModel::saveDraft()
{
    const auto made = m_draft->rule();
    if (!std::holds_alternative<SwitchRule>(made))
        return false;
    const SwitchRule rule = std::get<SwitchRule>(made);
    const std::optional<SwitchRule> edited = m_editing;
    // Filled only by the name check below. When the store refuses, rewrite() has already said so
    // and this stays empty, so the user gets one message either way.
    QString refused;
    const bool kept = rewrite([&](StoredRules& stored) {
        // Looks for the rule as it was when the dialog opened; -1 stands for a new rule, or one
        // changed or removed since.
        const auto at = edited ? stored.rules.indexOf(*edited) : qsizetype(-1);
        for (qsizetype i = 0; i < stored.rules.size(); ++i) {
            if (i != at && !rule.name.isEmpty() && stored.rules[i].name.compare(rule.name, Qt::CaseInsensitive) == 0) {
                refused = QStringLiteral("A rule is already called “%1”").arg(rule.name);
                return false;
            }
        }
        // A rule a command removed while the dialog was open comes back as a new one.
        if (at >= 0)
            stored.rules[at] = rule;
        else
            stored.rules.append(rule);
        return true;
    });
    if (!refused.isEmpty())
        emit said(refused, true);
    if (!kept)
        return false;
    m_editing.reset();
    emit said((edited ? QStringLiteral("Rule changed: %1") : QStringLiteral("Rule added: %1")).arg(ruleTitle(rule)),
              false);
    return true;
}

bool RulesModel::move(int row, int to)
{
    if (row < 0 || row >= m_stored.rules.size())
        return false;
    const SwitchRule rule = m_stored.rules[row];
    return rewrite([&](StoredRules& stored) {
        const qsizetype from = stored.rules.indexOf(rule);
        if (from < 0)
            return false;
        // `to` is the index the rule ends up at, clamped to the list as stored now: with four
        // rules, 9 becomes 3. The rule was found above, so the list is not empty and the upper
        // bound is at least 0.
        stored.rules.move(from, std::clamp<qsizetype>(to, 0, stored.rules.size() - 1));
        return true;
    });
}

bool RulesModel::remove(int row)
{
    if (row < 0 || row >= m_stored.rules.size())
        return false;
    // A copy, because rewrite() replaces m_stored and the title is still needed for the message
    // afterwards.
    const SwitchRule rule = m_stored.rules[row];
    // removeOne() returns false when the rule is no longer stored, which ends rewrite() before it
    // writes.
    const bool removed = rewrite([&](StoredRules& stored) { return stored.rules.removeOne(rule); });
    if (removed)
        emit said(QStringLiteral("Rule removed: %1").arg(ruleTitle(rule)), false);
    return removed;
}

// The end is passed in UTC and shown in local time. reload() has to come before said(), as it puts
// the new end into m_pausedText.
bool RulesModel::pauseForAnHour()
{
    if (!pauseRules(QDateTime::currentDateTimeUtc().addSecs(3600))) {
        emit said(QStringLiteral("The pause could not be stored: the preferences refused it."), true);
        return false;
    }
    reload();
    emit rulesEdited();
    emit said(m_pausedText, false);
    return true;
}

// Storing no end time lifts the pause. show() then finds an empty sentence and sends
// pausedChanged(); a timer left from the pause finds nothing more to change.
bool RulesModel::resume()
{
    if (!pauseRules(std::nullopt)) {
        emit said(QStringLiteral("The pause could not be stored: the preferences refused it."), true);
        return false;
    }
    reload();
    emit rulesEdited();
    emit said(QStringLiteral("Rules act again"), false);
    return true;
}

} // namespace baylo
