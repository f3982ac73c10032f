#pragma once

#include "app/dock/animation.h"
#include "app/dock/changejournal.h"
#include "app/dock/dialogs.h"
#include "app/dock/dockbackend.h"
#include "app/dock/dockkeys.h"
#include "app/dock/operationgate.h"
#include "app/dock/outcome.h"
#include "app/dock/tweaks.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace baylo {

// The app's picture of the Dock (its mode and every setting, as last read or written) and every operation
// that reads or changes it: the sync, the setting writers and resets, the mode switch, spacers and the factory
// reset. Operations are coroutines that never throw and return what they did; after each wait they touch the
// object only through a QPointer, so destroying it mid-operation is safe (the remaining commands still run and
// log; no field changes). Inside an operation the steps throw std::exception; the operation catches them at
// its end and logs "❌" with failureText.
class DockController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool minimal READ minimal NOTIFY modeChanged)
    Q_PROPERTY(bool stabilizing READ stabilizing NOTIFY stabilizingChanged)
    // The mode card's slide: 0 Normal … 1 Minimal, eased.
    Q_PROPERTY(double easedSwitchProgress READ easedSwitchProgress NOTIFY switchProgressChanged)
    Q_PROPERTY(QString dockProblem READ dockProblem NOTIFY dockProblemChanged)

public:
    static constexpr std::chrono::milliseconds kSwitchDuration{550};
    static constexpr std::chrono::milliseconds kSettleDuration{4000};

    DockController(OperationGate& gate, QObject* parent = nullptr);
    ~DockController() override;

    // Where a change records the Dock before it (not owned; none: no snapshots), and where questions are asked
    // (not owned; none: every question answers "no").
    void setJournal(ChangeJournal* journal) { m_journal = journal; }
    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }
    [[nodiscard]] OperationGate& gate() const { return m_gate; }
    // The dock this controller manages (the Mac's until told otherwise); set before the first sync.
    // Operations hold it as a shared pointer across their waits, so it outlives a controller destroyed meanwhile.
    void setBackend(std::shared_ptr<DockBackend> backend);
    [[nodiscard]] DockBackend& backend() const { return *m_backend; }
    [[nodiscard]] std::shared_ptr<DockBackend> sharedBackend() const { return m_backend; }
    // Why the last read found no dock to read (empty when it did): shown in place of the settings.
    [[nodiscard]] QString dockProblem() const { return m_dockProblem; }

    // --- the picture ---
    [[nodiscard]] Mode mode() const { return m_mode; }
    [[nodiscard]] bool minimal() const { return m_mode == Mode::minimal; }
    void setMode(Mode mode);
    [[nodiscard]] const DockSettings& settings() const { return m_settings; }
    // The settings by their table row; the mode row reads and takes a Mode. Every call counts as a change
    // the Dock will have, which a sync whose reads began earlier then leaves alone.
    [[nodiscard]] QVariant setting(const DockKey& k) const;
    void setSetting(const DockKey& k, const QVariant& value);
    // What the Dock holds for a setting, as last read or written: the "before" of a change's label.
    void setKnownDockValue(const DockKey& k, const QVariant& value) { m_dockValues[std::size_t(k.id)] = value; }
    // Tiles in the Dock's app section at the last sync.
    [[nodiscard]] int appCount() const { return m_appCount; }
    [[nodiscard]] QDateTime lastRestore() const { return m_lastRestore; }
    void setLastRestore(const QDateTime& when) { m_lastRestore = when; }
    [[nodiscard]] bool stabilizing() const { return m_stabilizing; }
    // The 4 s after a switch or a load in which the Dock settles.
    void startStabilizing();
    [[nodiscard]] AnimatedValue& switchAnimation() { return *m_switch; }
    [[nodiscard]] double easedSwitchProgress() const { return m_easedSwitch->value(); }
    [[nodiscard]] Tweaks snapshotTweaks() const;
    // The state a loaded snapshot or preset describes; switchAnimation jumps to its mode.
    void applyTweaks(const TweakValues& values);
    // Start-up's first sync is running: a save waits for firstSyncEnded, or it would store the defaults.
    [[nodiscard]] bool firstSyncRunning() const { return m_firstSyncRunning; }
    void setFirstSyncRunning(bool running);

    // --- operations ---
    QCoro::Task<> sync();
    // The row's writer: optional field change, a snapshot, then `defaults write` with the row's argument text
    // and a restart of the Dock. While the gate is busy nothing is written: the field changes and the write is
    // held, the last one of each setting only, until the operation ends; a held write counts as done.
    QCoro::Task<Outcome> writeSetting(const DockKey& k, QVariant value);
    // The row's "Reset" link: deletes the key and shows the row's default.
    QCoro::Task<Outcome> resetSetting(const DockKey& k);
    QCoro::Task<Outcome> switchToMinimal();
    QCoro::Task<Outcome> switchToNormal();
    QCoro::Task<Outcome> addSpacer();
    // Asks first.
    QCoro::Task<Outcome> factoryReset();
    // The two halves of factoryReset: the question, and the reset itself (which asks nothing). A command asks
    // before it waits for the Dock's lock, so that no other Baylo waits on the user's answer.
    QCoro::Task<bool> confirmFactoryReset();
    QCoro::Task<Outcome> resetToFactory();
    // Stores "normal" or "minimal" under `mode`; throws std::runtime_error when the store fails.
    static QCoro::Task<> storeMode(Mode mode);
    // The sync's body, usable after the object is gone (it then only runs and logs).
    static QCoro::Task<> syncInto(QPointer<DockController> self);

signals:
    void modeChanged();
    void settingChanged(DockSetting setting);
    void stabilizingChanged();
    void switchProgressChanged();
    void firstSyncEnded();
    // A write held while busy ran once the operation ended, and has something to say (a reset's message).
    void heldWriteFinished(const baylo::Outcome& outcome);
    void dockProblemChanged();

private:
    // A sync's value for a field, unless an operation changed the field after the sync began or still writes
    // it: that value is newer than the reading. Whether the reading was taken.
    bool takeSynced(const DockKey& k, const QVariant& value, quint64 syncStart);
    void storeSetting(const DockKey& k, const QVariant& value);
    void noteChange(const DockKey& k) { m_changedAt[std::size_t(k.id)] = ++m_changeClock; }
    QCoro::Task<bool> snapshot(QString label);
    // A write of `k` may go out now (nothing), after the gate began it; else it is held (`value` shown, none
    // for a reset) and the outcome says so, or the gate refused it.
    std::optional<Outcome> beginWriteOrHold(const DockKey& k, std::optional<QVariant> value);
    // Runs the writes held while busy, each with the value it was given.
    static QCoro::Task<> writeHeld(QPointer<DockController> self);

    OperationGate& m_gate;
    std::shared_ptr<DockBackend> m_backend;
    QString m_dockProblem;
    ChangeJournal* m_journal = nullptr;
    Dialogs* m_dialogs = nullptr;

    Mode m_mode = Mode::normal;
    DockSettings m_settings;
    std::array<QVariant, kDockSettingCount> m_dockValues;
    // When each setting last changed other than by a sync, and how many of its writes still run.
    quint64 m_changeClock = 0;
    std::array<quint64, kDockSettingCount> m_changedAt{};
    std::array<int, kDockSettingCount> m_writesRunning{};
    // Writes made while busy, by setting: the value, or nothing for a reset.
    std::map<DockSetting, std::optional<QVariant>> m_heldWrites;
    int m_appCount = 0;
    QDateTime m_lastRestore; // invalid: never restored
    bool m_stabilizing = false;
    bool m_firstSyncRunning = false;
    AnimatedValue* m_switch = nullptr;
    EasedValue* m_easedSwitch = nullptr;
};

} // namespace baylo
