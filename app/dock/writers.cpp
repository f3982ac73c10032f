#include "app/dock/dockcommands.h"
#include "app/dock/homestate.h"
#include "app/runner/runner.h"

namespace baylo {

// Optimistic: the screen shows the new value before the command starts, and nothing is read back.
QCoro::Task<bool> HomeState::writeSetting(const DockKey& k, QVariant value)
{
    QPointer<HomeState> self(this);
    const QVariant written = writtenValue(k, value);
    if (k.writerSetsField || m_busy)
        setSetting(k, written);
    if (m_busy) {
        // A `killall Dock` now would land in the middle of an import or a restart.
        m_heldWrites[k.id] = written;
        co_return true;
    }
    const auto i = std::size_t(k.id);
    ++m_writesRunning[i];
    const QString tag = QLatin1String(k.writerTag);
    const QString args = writeArgs(k, written);
    auto snapshot = takeSnapshot(changeLabel(k, m_dockValues[i], written));
    co_await snapshot;
    if (self) {
        self->m_snapshotSinceToast = false; // a write shows no toast of its own
        // An operation began during the export: the write waits for it like any other.
        if (self->m_busy) {
            --self->m_writesRunning[i];
            self->m_heldWrites[k.id] = written;
            co_return true;
        }
    }
    const QString command = settingWriteCommand(args);
    const CommandResult result = co_await runCommand(tag, command);
    if (self) {
        --self->m_writesRunning[i];
        self->noteChange(k);
        if (result.ok)
            self->m_dockValues[i] = written;
    }
    co_return result.ok;
}

QCoro::Task<bool> HomeState::toggleShowHidden(bool v) { return writeSetting(dockKey(DockSetting::showHidden), v); }
QCoro::Task<bool> HomeState::toggleAutoHide(bool v) { return writeSetting(dockKey(DockSetting::autohideOn), v); }
QCoro::Task<bool> HomeState::toggleMagnification(bool v)
{
    return writeSetting(dockKey(DockSetting::magnification), v);
}
QCoro::Task<bool> HomeState::toggleShowRecents(bool v) { return writeSetting(dockKey(DockSetting::showRecents), v); }
QCoro::Task<bool> HomeState::toggleShowIndicators(bool v)
{
    return writeSetting(dockKey(DockSetting::showIndicators), v);
}
QCoro::Task<bool> HomeState::toggleMinimizeToApp(bool v)
{
    return writeSetting(dockKey(DockSetting::minimizeToApp), v);
}
QCoro::Task<bool> HomeState::toggleScrollToOpen(bool v) { return writeSetting(dockKey(DockSetting::scrollToOpen), v); }
QCoro::Task<bool> HomeState::toggleSpringLoad(bool v) { return writeSetting(dockKey(DockSetting::springLoad), v); }
QCoro::Task<bool> HomeState::toggleGroupWindows(bool v) { return writeSetting(dockKey(DockSetting::groupWindows), v); }
QCoro::Task<bool> HomeState::writeIconSize(double v) { return writeSetting(dockKey(DockSetting::size), v); }
QCoro::Task<bool> HomeState::writeMagnifiedSize(double v) { return writeSetting(dockKey(DockSetting::magSize), v); }
QCoro::Task<bool> HomeState::writeAutoHideSpeed(double v) { return writeSetting(dockKey(DockSetting::ahSpeed), v); }
QCoro::Task<bool> HomeState::writeAutoHideDelay(double v) { return writeSetting(dockKey(DockSetting::ahDelay), v); }
QCoro::Task<bool> HomeState::writePosition(QString v) { return writeSetting(dockKey(DockSetting::pos), v); }
QCoro::Task<bool> HomeState::writeMinimizeEffect(QString v) { return writeSetting(dockKey(DockSetting::effect), v); }

// The key is deleted rather than written, so the Dock falls back to its own default, which the state
// then shows. The toast follows whatever the command did.
QCoro::Task<> HomeState::resetSetting(const DockKey& k)
{
    QPointer<HomeState> self(this);
    setSetting(k, fieldValue(k, QString::fromLatin1(k.defaultText)));
    if (m_busy) {
        m_heldWrites[k.id] = std::nullopt;
        co_return;
    }
    const auto i = std::size_t(k.id);
    ++m_writesRunning[i];
    const QString tagText = QLatin1String(k.resetTag);
    const QString command = settingResetCommand(QLatin1String(k.key));
    const QString toast = QString::fromUtf8(k.resetToast);
    const QVariant fallback = setting(k);
    auto snapshot = takeSnapshot(changeLabel(k, m_dockValues[i], fallback));
    co_await snapshot;
    if (self && self->m_busy) {
        --self->m_writesRunning[i];
        self->m_heldWrites[k.id] = std::nullopt;
        co_return;
    }
    const CommandResult result = co_await runCommand(tagText, command);
    if (self) {
        --self->m_writesRunning[i];
        self->noteChange(k);
        if (result.ok)
            self->m_dockValues[i] = fallback;
        self->showToast(toast);
    }
}

QCoro::Task<> HomeState::resetAutoHideSpeed() { return resetSetting(dockKey(DockSetting::ahSpeed)); }

QCoro::Task<> HomeState::resetAutoHideDelay() { return resetSetting(dockKey(DockSetting::ahDelay)); }

// One at a time, in table order; an operation that starts meanwhile holds the rest again.
QCoro::Task<> HomeState::writeHeld(QPointer<HomeState> self)
{
    while (self && !self->m_busy && !self->m_heldWrites.empty()) {
        const auto next = self->m_heldWrites.begin();
        const DockKey& k = dockKey(next->first);
        const std::optional<QVariant> value = next->second;
        self->m_heldWrites.erase(next);
        if (value) {
            // The operation may have shown its own value since; the user's came later.
            self->setSetting(k, *value);
            auto write = self->writeSetting(k, *value);
            co_await write;
        } else {
            auto reset = self->resetSetting(k);
            co_await reset;
        }
    }
}

} // namespace baylo
