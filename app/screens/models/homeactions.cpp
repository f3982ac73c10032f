/*
 * Turns each control's call into an operation of the app's core and hands the unfinished task to
 * present(), which shows its outcome as a toast once it ends. Preset calls first look the id up,
 * so an unknown one starts nothing and shows no toast. loadPreset() connects to its task itself,
 * because it also has to remember the id. The toast's own buttons come back here, to undo() or out
 * through a signal.
 */
#include "app/screens/models/homeactions.h"

namespace baylo {

HomeActions::HomeActions(AppCore& core, ToastModel& toasts, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_toasts(&toasts)
{
}

void HomeActions::present(QCoro::Task<Outcome> operation)
{
    // With `this` as context, an outcome that arrives after this object is gone is dropped. The
    // lambda holds its own QPointer, which turns null if the toast model goes first.
    QCoro::connect(std::move(operation), this, [toasts = m_toasts](const Outcome& outcome) {
        if (toasts)
            toasts->show(outcome);
    });
}

void HomeActions::presentRule(QCoro::Task<Outcome> operation)
{
    QCoro::connect(std::move(operation), this, [toasts = m_toasts](const Outcome& outcome) {
        if (toasts)
            toasts->show(outcome, QString::fromUtf8(kPauseRulesAction));
    });
}

void HomeActions::switchToMinimal() { present(m_core.dock().switchToMinimal()); }
void HomeActions::switchToNormal() { present(m_core.dock().switchToNormal()); }
void HomeActions::factoryReset() { present(m_core.dock().factoryReset()); }
void HomeActions::addSpacer() { present(m_core.dock().addSpacer()); }
void HomeActions::undo() { present(m_core.history().undo()); }
void HomeActions::redo() { present(m_core.history().redo()); }
void HomeActions::chooseHistoryEntry(const QString& file) { present(m_core.history().chooseEntry(file)); }
void HomeActions::savePreset() { present(m_core.presets().save()); }
void HomeActions::importPreset() { present(m_core.transfer().importChosenFile()); }
void HomeActions::writeSetting(const DockKey& k, const QVariant& value)
{
    present(m_core.dock().writeSetting(k, value));
}
void HomeActions::resetSetting(const DockKey& k) { present(m_core.dock().resetSetting(k)); }

void HomeActions::loadPreset(const QString& id, bool askFirst)
{
    const auto preset = m_core.presets().presetById(id);
    if (!preset)
        return;
    QCoro::connect(m_core.presets().load(*preset, askFirst), this, [this, id](const Outcome& outcome) {
        // Only a successful load moves the id: after A loads and B fails, lastLoadedPreset() is
        // still A.
        if (outcome.ok())
            m_lastLoaded = id;
        if (m_toasts)
            m_toasts->show(outcome);
    });
}

void HomeActions::deletePreset(const QString& id)
{
    if (const auto preset = m_core.presets().presetById(id))
        present(m_core.presets().remove(*preset));
}

void HomeActions::editPreset(const QString& id)
{
    if (const auto preset = m_core.presets().presetById(id))
        present(m_core.presets().edit(*preset));
}

void HomeActions::exportPreset(const QString& id)
{
    if (const auto preset = m_core.presets().presetById(id))
        present(m_core.transfer().exportToChosenFile(*preset));
}

void HomeActions::triggerToastAction()
{
    // While the gate is busy the press is ignored and the toast stays, so it can be pressed again
    // later.
    if (!m_toasts || m_toasts->action().isEmpty() || m_core.gate().busy())
        return;
    // Cleared before undo() starts, or this could wipe the toast that undo() itself shows.
    m_toasts->clear();
    undo();
}

void HomeActions::triggerToastSecondAction()
{
    // No gate check here: this only emits a signal and starts no operation.
    if (!m_toasts || m_toasts->secondAction().isEmpty())
        return;
    m_toasts->clear();
    emit pauseRulesRequested();
}

} // namespace baylo
