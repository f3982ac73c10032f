/*
 * Decides when a switching rule is due and carries it out on the Dock. The start, settled screen
 * changes, the edge timer and the gate falling idle all lead to decide(), which weighs the stored
 * rules against the context and the state kept in m_inEffect, then hands the task from apply() to
 * the presenter. Until start() has run, screensChanged() and rulesChanged() do nothing.
 */
#include "app/core/rulewatcher.h"

#include "app/core/appcore.h"
#include "app/runner/log.h"

#include <QPointer>

namespace baylo {

RuleWatcher::RuleWatcher(AppCore& core, ContextSource context, Presenter present, QObject* parent,
                         std::chrono::milliseconds settle)
    : QObject(parent)
    , m_core(core)
    , m_context(std::move(context))
    , m_present(std::move(present))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settle);
    connect(&m_settle, &QTimer::timeout, this, [this] { decide(storedRules()); });
    m_edge.setSingleShot(true);
    m_edge.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_edge, &QTimer::timeout, this, [this] {
        // Both steps work from one reading of the rules. The timer is single-shot, so it has to be
        // armed again for the next edge.
        const StoredRules stored = storedRules();
        decide(stored);
        armEdge(stored);
    });
    // busyChanged is taken as a signal for either direction, hence the check that the gate is free
    // now.
    connect(&m_core.gate(), &OperationGate::busyChanged, this, [this] {
        if (m_owed && !m_core.gate().busy())
            decide(storedRules());
    });
}

void RuleWatcher::start()
{
    m_started = true;
    const StoredRules stored = storedRules();
    decide(stored);
    armEdge(stored);
}

void RuleWatcher::screensChanged()
{
    if (m_started)
        m_settle.start(); // again from the last change
}

// Only moves the timer; the changed rules are weighed at the next decision.
void RuleWatcher::rulesChanged()
{
    if (m_started)
        armEdge(storedRules());
}

void RuleWatcher::armEdge(const StoredRules& stored)
{
    const QTime now = QTime::currentTime();
    const std::optional<QTime> edge = nextRuleEdge(stored.rules, now);
    if (!edge) {
        // A timer set for an earlier version of the rules may still be running.
        m_edge.stop();
        return;
    }
    // A second past the edge, so that the window has opened (or closed) by the time it is looked at.
    m_edge.start(untilTimeOfDay(now, *edge) + std::chrono::seconds(1));
}

void RuleWatcher::decide(const StoredRules& stored)
{
    if (m_core.gate().busy()) {
        // Just a flag, so several held triggers end in one decision, made with the rules as they
        // are then.
        m_owed = true;
        emit held();
        return;
    }
    // Cleared before a rule is applied, so that the gate falling idle after it does not set off
    // another decision.
    m_owed = false;
    const RuleDecision d = decideRules(stored.rules, m_context(), m_inEffect, rulesPausedUntil().has_value());
    m_inEffect = d.inEffect;
    // d.apply is an index into these same rules. Without a presenter the rule is not run, though
    // decided() still reports it.
    if (d.apply && m_present)
        m_present(apply(QPointer<RuleWatcher>(this), stored.rules[*d.apply]));
    emit decided(d.apply.has_value());
}

// Takes the rule by value and the watcher as a QPointer, since the coroutine may outlast both the
// caller's list and the watcher.
QCoro::Task<Outcome> RuleWatcher::apply(QPointer<RuleWatcher> self, SwitchRule rule)
{
    const QString title = ruleTitle(rule);
    ActivityLog::write(QStringLiteral("════ RULE: %1 ════").arg(title));
    Outcome outcome = Outcome::failure({});
    if (!self)
        co_return outcome;
    // Used after each wait without looking at `self` again, so the core must outlive the task.
    AppCore& core = self->m_core;
    if (rule.then.kind == RuleAction::Kind::setMode) {
        auto change = rule.then.mode == Mode::minimal ? core.dock().switchToMinimal() : core.dock().switchToNormal();
        outcome = co_await change;
    } else {
        auto list = core.presets().loadList();
        co_await list;
        // Several presets of that name: the first in the list, as the rule cannot say which.
        const QList<Preset> named = core.presets().named(rule.then.preset);
        if (named.isEmpty()) {
            ActivityLog::write(QStringLiteral("  ❌ No preset is called “%1”").arg(rule.then.preset));
            co_return Outcome::failure(
                QStringLiteral("Rule “%1”: no preset is called “%2”").arg(title, rule.then.preset));
        }
        // The rule is the user's answer given beforehand: a question now would hold the Dock for nobody.
        auto load = core.presets().load(named.first(), false);
        outcome = co_await load;
    }
    // A failure without a message keeps it empty; only a success without one is given "applied".
    if (!outcome.message.isEmpty())
        outcome.message = QStringLiteral("Rule “%1”: %2").arg(title, outcome.message);
    else if (!outcome.failed())
        outcome.message = QStringLiteral("Rule “%1” applied").arg(title);
    co_return outcome;
}

} // namespace baylo
