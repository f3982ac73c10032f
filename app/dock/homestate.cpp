/*
 * Keeps the settings the interface shows and tells its bindings when one changes. A change made
 * here goes through setSetting(), which notes it before storing it; a value read from the Dock
 * goes through takeSynced(), which drops it when a write or a newer change makes it stale. Both
 * end in storeSetting(), which signals only real differences. The busy flag separates operations
 * from the rest: writes held and refreshes asked for meanwhile start when it falls.
 */
#include "app/dock/homestate.h"
#include "app/runner/log.h"

#include <utility>

namespace baylo {

namespace {

// Setters return early when nothing changed, so bindings and NOTIFY signals never loop.
template <typename T>
void assign(HomeState* self, T& field, const T& value, void (HomeState::*changed)())
{
    if (field == value)
        return;
    // Stored before the signal, so a slot that reads the property gets the new value.
    field = value;
    emit(self->*changed)();
}

} // namespace

HomeState::HomeState(QObject* parent)
    : QObject(parent)
    , m_pulse(new AnimatedValue(kPulseDuration, this))
    , m_switch(new AnimatedValue(kSwitchDuration, this))
    , m_easedSwitch(new EasedValue(m_switch, QEasingCurve::InOutCubic, this))
{
    connect(m_pulse, &AnimatedValue::valueChanged, this, &HomeState::pulseChanged);
    connect(m_pulse, &AnimatedValue::pausedChanged, this, &HomeState::pulsePausedChanged);
    connect(m_switch, &AnimatedValue::valueChanged, this, &HomeState::switchProgressChanged);
    m_pulse->repeat();
    // Until the first sync, the starting settings count as the Dock's values, so no slot is left
    // unset.
    for (const DockKey& k : dockKeys())
        m_dockValues[std::size_t(k.id)] = setting(k);
}

HomeState::~HomeState() = default;

void HomeState::setMode(Mode v)
{
    noteChange(dockKey(DockSetting::mode));
    assign(this, m_mode, v, &HomeState::modeChanged);
}

void HomeState::setBusy(bool v)
{
    // Without this return, a setBusy(false) while already idle would go on to the held writes and
    // the pending refresh.
    if (m_busy == v)
        return;
    assign(this, m_busy, v, &HomeState::busyChanged);
    if (!m_busy && !m_heldWrites.empty())
        writeHeld(QPointer<HomeState>(this));
    // m_busy is tested again because writeHeld() may have changed it. If it is set, the exchange
    // is not evaluated and the refresh stays pending; otherwise the flag is cleared first, so
    // several requests lead to one refresh.
    if (!m_busy && std::exchange(m_refreshPending, false))
        refreshFromOutside();
}
// A true result means that the lock is held and busy is set, so it must be matched by one
// endOperation(). False leaves nothing to undo.
bool HomeState::beginOperation()
{
    if (m_busy)
        return false;
    if (!m_operationLock.tryAcquire()) {
        showToast(QStringLiteral("Busy — another Baylo is changing the Dock"), true);
        return false;
    }
    setBusy(true);
    return true;
}

void HomeState::endOperation()
{
    // Held writes and a pending refresh start inside this call, before the lock is let go.
    setBusy(false);
    m_operationLock.release();
}

void HomeState::refreshWhenIdle()
{
    // A sync in the middle of our own operation would show values it is about to replace.
    if (m_busy) {
        m_refreshPending = true;
        return;
    }
    refreshFromOutside();
}

void HomeState::setOutsideOperation(bool running)
{
    if (m_outsideOperation == running)
        return;
    m_outsideOperation = running;
    // The lock keeps our own operations out meanwhile; `busy` holds the controls and the writes.
    setBusy(running);
}

QCoro::Task<> HomeState::refreshFromOutside()
{
    // The object can be destroyed while any of these tasks is awaited, so `self` is tested after
    // each one before it is used again.
    QPointer<HomeState> self(this);
    auto log = ActivityLog::reload();
    co_await log;
    if (!self)
        co_return;
    auto sync = self->syncFromDock();
    co_await sync;
    if (!self)
        co_return;
    auto presets = self->loadPresetList();
    co_await presets;
    if (self)
        self->reloadHistory();
}

void HomeState::setShowLogs(bool v) { assign(this, m_showLogs, v, &HomeState::showLogsChanged); }
void HomeState::setDark(bool v) { assign(this, m_dark, v, &HomeState::darkChanged); }
// Dock settings live in m_settings and go through setSetting(), so that they are noted as changes;
// assign() serves the plain fields.
void HomeState::setShowHidden(bool v) { setSetting(dockKey(DockSetting::showHidden), v); }
void HomeState::setAutohideOn(bool v) { setSetting(dockKey(DockSetting::autohideOn), v); }
void HomeState::setMagnification(bool v) { setSetting(dockKey(DockSetting::magnification), v); }
void HomeState::setShowRecents(bool v) { setSetting(dockKey(DockSetting::showRecents), v); }
void HomeState::setShowIndicators(bool v) { setSetting(dockKey(DockSetting::showIndicators), v); }
void HomeState::setMinimizeToApp(bool v) { setSetting(dockKey(DockSetting::minimizeToApp), v); }
void HomeState::setScrollToOpen(bool v) { setSetting(dockKey(DockSetting::scrollToOpen), v); }
void HomeState::setSpringLoad(bool v) { setSetting(dockKey(DockSetting::springLoad), v); }
void HomeState::setGroupWindows(bool v) { setSetting(dockKey(DockSetting::groupWindows), v); }
void HomeState::setAhSpeed(double v) { setSetting(dockKey(DockSetting::ahSpeed), v); }
void HomeState::setAhDelay(double v) { setSetting(dockKey(DockSetting::ahDelay), v); }
void HomeState::setSize(double v) { setSetting(dockKey(DockSetting::size), v); }
void HomeState::setMagSize(double v) { setSetting(dockKey(DockSetting::magSize), v); }
void HomeState::setEffect(const QString& v) { setSetting(dockKey(DockSetting::effect), v); }
void HomeState::setPosition(const QString& v) { setSetting(dockKey(DockSetting::pos), v); }
void HomeState::setLastRestore(const QDateTime& v) { assign(this, m_lastRestore, v, &HomeState::lastRestoreChanged); }
void HomeState::setStabilizing(bool v) { assign(this, m_stabilizing, v, &HomeState::stabilizingChanged); }

QVariant HomeState::setting(const DockKey& k) const
{
    if (k.rule == ReadRule::mode)
        return QVariant::fromValue(m_mode);
    return settingValue(m_settings, k);
}

void HomeState::setSetting(const DockKey& k, const QVariant& value)
{
    noteChange(k);
    storeSetting(k, value);
}

void HomeState::storeSetting(const DockKey& k, const QVariant& value)
{
    // The mode has a field and signal of its own; the other keys share m_settings, and each names
    // the signal to emit.
    if (k.rule == ReadRule::mode)
        assign(this, m_mode, value.value<Mode>(), &HomeState::modeChanged);
    else if (setSettingValue(m_settings, k, value))
        emit(this->*k.changed)();
}

bool HomeState::takeSynced(const DockKey& k, const QVariant& value, quint64 syncStart)
{
    const auto i = std::size_t(k.id);
    // Suppose one sync starts at 5 and another at 8, and the later one ends first and stamps 8.
    // When the first ends, 8 > 5 and its older reading is dropped. A change noted at 6 blocks it
    // in the same way. False tells the caller that the value was not taken.
    if (m_writesRunning[i] > 0 || m_changedAt[i] > syncStart)
        return false;
    m_dockValues[i] = value;
    // Stamped with the sync's start, so that a sync begun earlier, ending later, does not go back to its
    // older reading.
    m_changedAt[i] = syncStart;
    // Not setSetting(), which would note the Dock's own value as a change made here.
    storeSetting(k, value);
    return true;
}

QString modeText(Mode mode) { return mode == Mode::minimal ? QStringLiteral("minimal") : QStringLiteral("normal"); }

} // namespace baylo
