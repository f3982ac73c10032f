#include "app/dock/dockcontroller.h"
#include "app/dock/macbackend.h"

#include <QTimer>

#include <utility>

namespace baylo {

DockController::DockController(OperationGate& gate, QObject* parent)
    : QObject(parent)
    , m_gate(gate)
    , m_backend(std::make_shared<MacDockBackend>())
    , m_switch(new AnimatedValue(kSwitchDuration, this))
    , m_easedSwitch(new EasedValue(m_switch, QEasingCurve::InOutCubic, this))
{
    connect(m_switch, &AnimatedValue::valueChanged, this, &DockController::switchProgressChanged);
    for (const DockKey& k : dockKeys())
        m_dockValues[std::size_t(k.id)] = setting(k);
    // Writes made while an operation ran go out once it has ended.
    connect(&m_gate, &OperationGate::idle, this, [this] {
        if (!m_heldWrites.empty())
            writeHeld(QPointer<DockController>(this));
    });
}

DockController::~DockController() = default;

void DockController::setBackend(std::shared_ptr<DockBackend> backend)
{
    if (backend)
        m_backend = std::move(backend);
}

void DockController::setMode(Mode mode)
{
    noteChange(dockKey(DockSetting::mode));
    storeSetting(dockKey(DockSetting::mode), QVariant::fromValue(mode));
}

void DockController::startStabilizing()
{
    if (!std::exchange(m_stabilizing, true))
        emit stabilizingChanged();
    // Each call ends the period 4 s after itself, so a second call within 4 s is ended by the first.
    QTimer::singleShot(kSettleDuration, this, [this] {
        if (std::exchange(m_stabilizing, false))
            emit stabilizingChanged();
    });
}

void DockController::setFirstSyncRunning(bool running)
{
    m_firstSyncRunning = running;
    if (!running)
        emit firstSyncEnded();
}

QVariant DockController::setting(const DockKey& k) const
{
    if (k.rule == ReadRule::mode)
        return QVariant::fromValue(m_mode);
    return settingValue(m_settings, k);
}

void DockController::setSetting(const DockKey& k, const QVariant& value)
{
    noteChange(k);
    storeSetting(k, value);
}

// Setters return early when nothing changed, so bindings and NOTIFY signals never loop.
void DockController::storeSetting(const DockKey& k, const QVariant& value)
{
    if (k.rule == ReadRule::mode) {
        const Mode mode = value.value<Mode>();
        if (std::exchange(m_mode, mode) == mode)
            return;
        emit modeChanged();
        emit settingChanged(k.id);
    } else if (setSettingValue(m_settings, k, value)) {
        emit settingChanged(k.id);
    }
}

bool DockController::takeSynced(const DockKey& k, const QVariant& value, quint64 syncStart)
{
    const auto i = std::size_t(k.id);
    if (m_writesRunning[i] > 0 || m_changedAt[i] > syncStart)
        return false;
    m_dockValues[i] = value;
    // Stamped with the sync's start, so that a sync begun earlier, ending later, does not go back to its
    // older reading.
    m_changedAt[i] = syncStart;
    storeSetting(k, value);
    return true;
}

Tweaks DockController::snapshotTweaks() const
{
    Tweaks tweaks = Tweaks::object();
    // A Mac preset has every setting and no name for its dock, as presets always had; another dock's holds what
    // that dock has, and says which dock it is.
    if (m_backend->kind() != DockKind::mac)
        tweaks[kTweakDockKey] = dockKindInfo(m_backend->kind()).id;
    for (const DockKey& k : dockKeys())
        if (k.rule == ReadRule::mode || m_backend->has(k.id))
            tweaks[k.tweakKey] = tweakValue(k, setting(k));
    return tweaks;
}

void DockController::applyTweaks(const TweakValues& v)
{
    setMode(v.minimal() ? Mode::minimal : Mode::normal);
    switchAnimation().setValue(v.minimal() ? 1.0 : 0.0);
    for (const DockKey& k : dockKeys())
        if (k.rule != ReadRule::mode) {
            setSetting(k, settingValue(v, k));
            setKnownDockValue(k, settingValue(v, k));
        }
}

QCoro::Task<bool> DockController::snapshot(QString label)
{
    if (!m_journal)
        co_return false;
    auto taken = m_journal->takeSnapshot(label);
    co_return co_await taken;
}

} // namespace baylo
