#pragma once

#include "app/dock/animation.h"
#include "app/dock/dialogs.h"
#include "app/dock/dockkeys.h"
#include "app/dock/history.h"
#include "app/dock/operationlock.h"
#include "app/presets/editpresetmodel.h"
#include "app/presets/preset.h"
#include "app/presets/transfer.h"
#include "engine/services.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <array>
#include <functional>
#include <map>
#include <optional>

namespace baylo {

class Dialogs;

// The home screen's state: the app's picture of the Dock, the flags the screens draw from, the
// animations, and every Dock operation. Operations are coroutines that never throw; after each wait
// they touch the object only through a QPointer, so destroying it mid-operation is safe (the
// remaining commands still run and log; no field changes). Errors: the steps inside an operation throw
// std::exception; the operation catches them at its end, logs "❌" with failureText and shows an error toast.
class HomeState : public QObject, public engine::WindowListener {
    Q_OBJECT

    // Mode and screen flags
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool minimal READ minimal NOTIFY modeChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool showLogs READ showLogs WRITE setShowLogs NOTIFY showLogsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QString toastMsg READ toastMsg NOTIFY toastMsgChanged)
    Q_PROPERTY(bool toastErr READ toastErr NOTIFY toastErrChanged)
    // The toast's action ("Undo" after a change that left a snapshot), empty when it has none.
    Q_PROPERTY(QString toastAction READ toastAction NOTIFY toastActionChanged)
    // The undo history: what Undo and Redo would take back ("" when nothing), and the undo entries newest
    // first, each a map of file, time (as shown) and label.
    Q_PROPERTY(QString undoLabel READ undoLabel NOTIFY historyChanged)
    Q_PROPERTY(QString redoLabel READ redoLabel NOTIFY historyChanged)
    Q_PROPERTY(QVariantList historyItems READ historyItems NOTIFY historyChanged)

    // Dock settings (mirrors of com.apple.dock keys, see dockKeys())
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY showHiddenChanged)
    Q_PROPERTY(bool autohideOn READ autohideOn WRITE setAutohideOn NOTIFY autohideOnChanged)
    Q_PROPERTY(bool magnification READ magnification WRITE setMagnification NOTIFY magnificationChanged)
    Q_PROPERTY(bool showRecents READ showRecents WRITE setShowRecents NOTIFY showRecentsChanged)
    Q_PROPERTY(bool showIndicators READ showIndicators WRITE setShowIndicators NOTIFY showIndicatorsChanged)
    Q_PROPERTY(bool minimizeToApp READ minimizeToApp WRITE setMinimizeToApp NOTIFY minimizeToAppChanged)
    Q_PROPERTY(bool scrollToOpen READ scrollToOpen WRITE setScrollToOpen NOTIFY scrollToOpenChanged)
    Q_PROPERTY(bool springLoad READ springLoad WRITE setSpringLoad NOTIFY springLoadChanged)
    Q_PROPERTY(bool groupWindows READ groupWindows WRITE setGroupWindows NOTIFY groupWindowsChanged)
    Q_PROPERTY(double ahSpeed READ ahSpeed WRITE setAhSpeed NOTIFY ahSpeedChanged)
    Q_PROPERTY(double ahDelay READ ahDelay WRITE setAhDelay NOTIFY ahDelayChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(double magSize READ magSize WRITE setMagSize NOTIFY magSizeChanged)
    Q_PROPERTY(QString effect READ effect WRITE setEffect NOTIFY effectChanged)
    Q_PROPERTY(QString pos READ pos WRITE setPosition NOTIFY posChanged)

    // The saved presets in display order, each a Preset gadget (id, name, date, appCount, plist).
    Q_PROPERTY(QVariantList presets READ presetItems NOTIFY presetsChanged)

    // Switch bookkeeping
    Q_PROPERTY(QDateTime lastRestore READ lastRestore WRITE setLastRestore NOTIFY lastRestoreChanged)
    Q_PROPERTY(bool stabilizing READ stabilizing NOTIFY stabilizingChanged)

    // Animation values: pulseAnimation (0…1…0, 3 s each way), switchAnimation (0 Normal … 1 Minimal),
    // easedSwitchAnimation (switchAnimation eased)
    Q_PROPERTY(double pulse READ pulse NOTIFY pulseChanged)
    Q_PROPERTY(bool pulsePaused READ pulsePaused WRITE setPulsePaused NOTIFY pulsePausedChanged)
    Q_PROPERTY(double switchProgress READ switchProgress NOTIFY switchProgressChanged)
    Q_PROPERTY(double easedSwitchProgress READ easedSwitchProgress NOTIFY switchProgressChanged)

public:
    enum class Mode { normal, minimal };
    Q_ENUM(Mode)

    static constexpr std::chrono::milliseconds kPulseDuration{3000};
    static constexpr std::chrono::milliseconds kSwitchDuration{550};
    static constexpr std::chrono::milliseconds kToastDuration{4000};
    static constexpr std::chrono::milliseconds kSettleDuration{4000};

    // Starts with the defaults of every field; creates the animations and starts pulseAnimation.
    explicit HomeState(QObject* parent = nullptr);
    ~HomeState() override;

    // Where confirm and the preset dialogs ask; not owned. Without one, every question answers "no".
    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }
    [[nodiscard]] Dialogs* dialogs() const { return m_dialogs; }

    // --- fields ---
    [[nodiscard]] Mode mode() const { return m_mode; }
    [[nodiscard]] bool minimal() const { return m_mode == Mode::minimal; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool showLogs() const { return m_showLogs; }
    [[nodiscard]] bool dark() const { return m_dark; }
    [[nodiscard]] QString toastMsg() const { return m_toastMsg; }
    [[nodiscard]] bool toastErr() const { return m_toastErr; }
    [[nodiscard]] QString toastAction() const { return m_toastAction; }
    [[nodiscard]] bool showHidden() const { return m_settings.showHidden; }
    [[nodiscard]] bool autohideOn() const { return m_settings.autohideOn; }
    [[nodiscard]] bool magnification() const { return m_settings.magnification; }
    [[nodiscard]] bool showRecents() const { return m_settings.showRecents; }
    [[nodiscard]] bool showIndicators() const { return m_settings.showIndicators; }
    [[nodiscard]] bool minimizeToApp() const { return m_settings.minimizeToApp; }
    [[nodiscard]] bool scrollToOpen() const { return m_settings.scrollToOpen; }
    [[nodiscard]] bool springLoad() const { return m_settings.springLoad; }
    [[nodiscard]] bool groupWindows() const { return m_settings.groupWindows; }
    [[nodiscard]] double ahSpeed() const { return m_settings.ahSpeed; }
    [[nodiscard]] double ahDelay() const { return m_settings.ahDelay; }
    [[nodiscard]] double size() const { return m_settings.size; }
    [[nodiscard]] double magSize() const { return m_settings.magSize; }
    [[nodiscard]] QString effect() const { return m_settings.effect; }
    [[nodiscard]] QString pos() const { return m_settings.pos; }
    [[nodiscard]] QDateTime lastRestore() const { return m_lastRestore; }
    [[nodiscard]] bool stabilizing() const { return m_stabilizing; }

    void setMode(Mode v);
    void setBusy(bool v);
    void setShowLogs(bool v);
    void setDark(bool v);
    void setShowHidden(bool v);
    void setAutohideOn(bool v);
    void setMagnification(bool v);
    void setShowRecents(bool v);
    void setShowIndicators(bool v);
    void setMinimizeToApp(bool v);
    void setScrollToOpen(bool v);
    void setSpringLoad(bool v);
    void setGroupWindows(bool v);
    void setAhSpeed(double v);
    void setAhDelay(double v);
    void setSize(double v);
    void setMagSize(double v);
    void setEffect(const QString& v);
    void setPosition(const QString& v); // `pos`
    void setLastRestore(const QDateTime& v);
    void setStabilizing(bool v);

    // --- animations ---
    [[nodiscard]] AnimatedValue& pulseAnimation() { return *m_pulse; }
    [[nodiscard]] AnimatedValue& switchAnimation() { return *m_switch; }
    [[nodiscard]] EasedValue& easedSwitchAnimation() { return *m_easedSwitch; }
    [[nodiscard]] double pulse() const { return m_pulse->value(); }
    [[nodiscard]] bool pulsePaused() const { return m_pulse->paused(); }
    void setPulsePaused(bool paused) { m_pulse->setPaused(paused); }
    [[nodiscard]] double switchProgress() const { return m_switch->value(); }
    [[nodiscard]] double easedSwitchProgress() const { return m_easedSwitch->value(); }

    // The sixteen settings by their table row; the mode row reads and takes a Mode. Every call counts as a
    // change the Dock will have, which a sync whose reads began earlier then leaves alone.
    [[nodiscard]] const DockSettings& settings() const { return m_settings; }
    [[nodiscard]] QVariant setting(const DockKey& k) const;
    void setSetting(const DockKey& k, const QVariant& value);

    // --- sync (sync.cpp) ---
    QCoro::Task<> syncFromDock();
    [[nodiscard]] Tweaks snapshotTweaks() const;

    // --- setting writers (writers.cpp) ---
    // While `busy`, nothing is written to the Dock: the writers and resets below change the field and
    // hold the write, the last one of each setting only, until the operation ends; then it runs.
    // The row's writer: optional field change, a snapshot, then `defaults write` with the row's argument text
    // and a restart of the Dock. Whether the write succeeded; a write held while busy counts as taken.
    QCoro::Task<bool> writeSetting(const DockKey& k, QVariant value);
    // The row's "Reset" link: deletes the key, shows the row's default and its toast.
    QCoro::Task<> resetSetting(const DockKey& k);
    QCoro::Task<bool> toggleShowHidden(bool v);
    QCoro::Task<bool> toggleAutoHide(bool v);
    QCoro::Task<bool> toggleMagnification(bool v);
    QCoro::Task<bool> toggleShowRecents(bool v);
    QCoro::Task<bool> toggleShowIndicators(bool v);
    QCoro::Task<bool> toggleMinimizeToApp(bool v);
    QCoro::Task<bool> toggleScrollToOpen(bool v);
    QCoro::Task<bool> toggleSpringLoad(bool v);
    QCoro::Task<bool> toggleGroupWindows(bool v);
    QCoro::Task<bool> writeIconSize(double v);
    QCoro::Task<bool> writeMagnifiedSize(double v);
    QCoro::Task<bool> writeAutoHideSpeed(double v);
    QCoro::Task<bool> writeAutoHideDelay(double v);
    QCoro::Task<bool> writePosition(QString v);
    QCoro::Task<bool> writeMinimizeEffect(QString v);
    QCoro::Task<> resetAutoHideSpeed();
    QCoro::Task<> resetAutoHideDelay();

    // --- mode switch (modeswitch.cpp) ---
    QCoro::Task<> switchToMinimal();
    QCoro::Task<> switchToNormal();
    void startStabilizing();
    // Stores "normal" or "minimal" under `mode`; throws std::runtime_error when the store fails.
    static QCoro::Task<> storeMode(Mode mode);

    // --- spacers and factory reset (spacerreset.cpp) ---
    // Whether the Dock took the spacer.
    QCoro::Task<bool> addSpacer();
    QCoro::Task<> factoryReset();

    // --- one operation at a time, across every Baylo of this user (homestate.cpp) ---
    // Starts an operation that holds `busy`. False, and the operation must not start, while one runs here
    // or in another Baylo (the command line), which also gets an error toast.
    [[nodiscard]] bool beginOperation();
    void endOperation();
    [[nodiscard]] OperationLock& operationLock() { return m_operationLock; }
    // Another Baylo runs an operation: the controls hold still and writes wait, as for one of our own.
    void setOutsideOperation(bool running);
    // Another Baylo changed the Dock, the presets or the log: all three are read again.
    QCoro::Task<> refreshFromOutside();
    // The same, once our own operation (if one runs) has ended.
    void refreshWhenIdle();
    // Answers the host's kOutsideChangesChannel (initState does this).
    void listenToOutsideChanges();
    // Answers the status menu's Undo and Redo on kHistoryChannel (initState does this).
    void listenToHistoryMenu();
    // Tiles in the Dock's app section at the last sync.
    [[nodiscard]] int appCount() const { return m_appCount; }

    // --- toast and confirmation (toast.cpp) ---
    // Shows `message` until a timer 4 s from now clears it (whatever is shown then).
    void showToast(const QString& message, bool err = false);
    QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel, ConfirmRole role);

    // --- start-up and the window's life (startup.cpp) ---
    // Once, before the first build: listens to the window, makes sure of the status item, and runs
    // log load → sync → preset load without waiting for any of it.
    Q_INVOKABLE void initState();
    // Tear-down: stops listening to the window and stops the animations. Runs once.
    Q_INVOKABLE void dispose();
    // A close request only hides the window.
    void onWindowClose() override;
    // pulseAnimation runs only while the window is on screen.
    void onWindowShow() override;
    void onWindowHide() override;

    // --- undo history (undo.cpp) ---
    // Exports the whole Dock domain into the history folder and journals it under `label`, clearing the redo
    // entries: the one place every change calls first. Does nothing while "Keep undo history" is off; a
    // snapshot that cannot be taken only logs a warning, and the change goes ahead.
    QCoro::Task<> takeSnapshot(QString label);
    // Brings back the newest undo (redo) snapshot as a preset load applies its file, after taking one of the
    // Dock as it is for the way back, then reads the Dock again. Refused while busy; a snapshot that is not a
    // property list, or an import that fails, leaves the Dock and the history as they were. Whether it ran.
    QCoro::Task<bool> undo();
    QCoro::Task<bool> redo();
    // Goes back to the undo entry with this snapshot file, taking back every newer change at once.
    QCoro::Task<bool> restoreHistoryEntry(QString file);
    // The History list's choice: asks first.
    QCoro::Task<bool> chooseHistoryEntry(QString file);
    [[nodiscard]] const Journal& history() const { return m_history; }
    [[nodiscard]] QString undoLabel() const;
    [[nodiscard]] QString redoLabel() const;
    [[nodiscard]] QVariantList historyItems() const;
    // Reads the journal again (another Baylo may have changed it).
    void reloadHistory();
    // What the Dock holds for a setting, as last read or written: the "before" of a change's label.
    void setKnownDockValue(const DockKey& k, const QVariant& value) { m_dockValues[std::size_t(k.id)] = value; }
    Q_INVOKABLE void startUndo() { undo(); }
    Q_INVOKABLE void startRedo() { redo(); }
    Q_INVOKABLE void startChooseHistoryEntry(const QString& file) { chooseHistoryEntry(file); }
    // The toast's action button.
    Q_INVOKABLE void triggerToastAction();

    // --- QML starters: each runs the operation of the same name without waiting for it ---
    Q_INVOKABLE void startSwitchToMinimal() { switchToMinimal(); }
    Q_INVOKABLE void startSwitchToNormal() { switchToNormal(); }
    Q_INVOKABLE void startFactoryReset() { factoryReset(); }

    // --- presets (app/presets/operations.cpp) ---
    [[nodiscard]] const QList<Preset>& presets() const { return m_presets; }
    [[nodiscard]] QVariantList presetItems() const;
    void setPresets(QList<Preset> presets);
    // Reads the index into the list; at start-up it also moves left-over files aside.
    QCoro::Task<> loadPresetList(bool tidy = false);
    // A read-modify-write of the index under its lock: the index on disk (not the list on screen, which may
    // be older, or not read yet) gets `change`, is written whole, and becomes the list. An unreadable index
    // is set aside first. False, with a log line, when it could not be written: the list and the file are
    // then as they were.
    QCoro::Task<bool> updatePresetIndex(std::function<void(QList<Preset>&)> change);
    // Writes the list as it is as the whole index.
    QCoro::Task<bool> writePresetIndex();
    QCoro::Task<std::optional<QString>> askPresetName();
    QCoro::Task<> savePreset();
    QCoro::Task<> loadPreset(Preset preset);
    QCoro::Task<> deletePreset(Preset preset);
    // A new name for a saved preset; its settings and file stay.
    QCoro::Task<> renamePreset(Preset preset, QString name);
    // --- presets that travel (app/presets/transferops.cpp) ---
    // Writes the preset to `path` in one of the export forms; whether it was written.
    QCoro::Task<bool> exportPreset(Preset preset, QString path, PresetExport form);
    // Adds the preset the file at `path` describes, under a new id and a name no other preset has; nothing
    // is written unless the whole file checks out.
    QCoro::Task<std::optional<Preset>> importPreset(QString path);
    // The preset card's "Export…" and "Import…": the file comes from the platform's file dialog; an export's
    // form follows the name chosen (exportFormFor).
    QCoro::Task<> exportPresetToChosenFile(Preset preset);
    QCoro::Task<> importChosenFile();
    Q_INVOKABLE void startExportPreset(const QString& id);
    Q_INVOKABLE void startImportPreset() { importChosenFile(); }
    QCoro::Task<std::optional<EditResult>> askPresetEdits(Preset preset);
    QCoro::Task<> editPreset(Preset preset);
    // Starters for the preset rows, by preset id; an id no longer in the list does nothing.
    Q_INVOKABLE void startSavePreset();
    Q_INVOKABLE void startLoadPreset(const QString& id);
    Q_INVOKABLE void startDeletePreset(const QString& id);
    Q_INVOKABLE void startEditPreset(const QString& id);

signals:
    void firstSyncEnded();
    void modeChanged();
    void busyChanged();
    void showLogsChanged();
    void darkChanged();
    void toastMsgChanged();
    void toastErrChanged();
    void toastActionChanged();
    void historyChanged();
    void showHiddenChanged();
    void autohideOnChanged();
    void magnificationChanged();
    void showRecentsChanged();
    void showIndicatorsChanged();
    void minimizeToAppChanged();
    void scrollToOpenChanged();
    void springLoadChanged();
    void groupWindowsChanged();
    void ahSpeedChanged();
    void ahDelayChanged();
    void sizeChanged();
    void magSizeChanged();
    void effectChanged();
    void posChanged();
    void lastRestoreChanged();
    void stabilizingChanged();
    void pulseChanged();
    void pulsePausedChanged();
    void switchProgressChanged();
    void presetsChanged();

private:
    // The sync's body, usable after the object is gone (it then only runs and logs).
    static QCoro::Task<> syncInto(QPointer<HomeState> self);
    // A sync's value for a field, unless an operation changed the field after the sync began or still
    // writes it: that value is newer than the reading. Whether the reading was taken.
    bool takeSynced(const DockKey& k, const QVariant& value, quint64 syncStart);
    void storeSetting(const DockKey& k, const QVariant& value);
    void noteChange(const DockKey& k) { m_changedAt[std::size_t(k.id)] = ++m_changeClock; }
    // Runs the writes held while busy, each with the value it was given.
    static QCoro::Task<> writeHeld(QPointer<HomeState> self);
    void assignToast(const QString& message, bool err, const QString& action = {});
    enum class HistoryStep { undo, redo, restore };
    static QCoro::Task<bool> snapshotInto(QPointer<HomeState> self, QString label);
    QCoro::Task<bool> stepThroughHistory(HistoryStep step, QString file);
    void setHistory(const Journal& journal);
    static QCoro::Task<> startUp(QPointer<HomeState> self);

    Mode m_mode = Mode::normal;
    bool m_busy = false;
    bool m_showLogs = false;
    bool m_dark = true;
    QString m_toastMsg;
    bool m_toastErr = false;
    QString m_toastAction;
    // A snapshot was taken since the last toast: the next success toast offers "Undo".
    bool m_snapshotSinceToast = false;
    Journal m_history;
    std::array<QVariant, kDockSettingCount> m_dockValues;

    DockSettings m_settings;
    // When each setting last changed other than by a sync, and how many of its writes still run.
    quint64 m_changeClock = 0;
    std::array<quint64, kDockSettingCount> m_changedAt{};
    std::array<int, kDockSettingCount> m_writesRunning{};
    // Writes made while busy, by setting: the value, or nothing for a reset.
    std::map<DockSetting, std::optional<QVariant>> m_heldWrites;

    QDateTime m_lastRestore; // invalid: never restored
    bool m_stabilizing = false;

    AnimatedValue* m_pulse = nullptr;
    AnimatedValue* m_switch = nullptr;
    EasedValue* m_easedSwitch = nullptr;
    Dialogs* m_dialogs = nullptr;
    OperationLock m_operationLock;
    bool m_outsideOperation = false;
    bool m_refreshPending = false;
    int m_appCount = 0;
    bool m_initialised = false;
    bool m_disposed = false;
    std::weak_ptr<engine::WindowManager> m_window; // while listening

    [[nodiscard]] std::optional<Preset> presetById(const QString& id) const;
    // The state a loaded preset describes; switchAnimation jumps to its mode.
    void applyTweaks(const TweakValues& values);
    QList<Preset> m_presets;
    // The index could not be read at start; the first write moves it aside instead of replacing it.
    // Start-up's first sync is running: a save waits for it, or it would store the defaults as its tweaks.
    bool m_firstSyncRunning = false;
};

using Mode = HomeState::Mode;

// "normal" or "minimal".
[[nodiscard]] QString modeText(Mode mode);

} // namespace baylo
