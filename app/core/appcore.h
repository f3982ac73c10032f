#pragma once

#include "app/dock/dockcontroller.h"
#include "app/dock/itemeditor.h"
#include "app/dock/operationgate.h"
#include "app/history/undohistory.h"
#include "app/presets/presetlibrary.h"
#include "app/presets/presettransfer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace baylo {

// Builds the parts of Baylo that work the Dock, the same for the window and the command line, and wires them:
// the gate every Dock operation passes, the Dock's controller and item editor, the undo history its changes record
// into, the preset library and transfer. It also owns what spans them: start-up's reads and the re-read after another
// Baylo changed something.
class AppCore : public QObject {
    Q_OBJECT

public:
    explicit AppCore(QObject* parent = nullptr);
    ~AppCore() override;

    [[nodiscard]] OperationGate& gate() { return m_gate; }
    [[nodiscard]] DockController& dock() { return m_dock; }
    [[nodiscard]] ItemEditor& items() { return m_items; }
    [[nodiscard]] UndoHistory& history() { return m_history; }
    [[nodiscard]] PresetLibrary& presets() { return m_presets; }
    [[nodiscard]] PresetTransfer& transfer() { return m_transfer; }

    // Where every operation asks (not owned; none: every question answers "no").
    void setDialogs(PresetDialogs* dialogs);

    // The log is read, then (once `beforeSync` has run, if given) the Dock, then the preset list, tidying
    // left-overs, and the history. Beside the sync, a Dock left stopped by a killed Baylo is let run again,
    // and one that is not running at all is started (dockDown when that failed).
    QCoro::Task<> startUp(std::function<QCoro::Task<>()> beforeSync = {});
    // Another Baylo changed the Dock, the presets or the log: all of them are read again, once our own
    // operation (if one runs) has ended. Announcements that come while a re-read runs are answered by one
    // more re-read after it, however many they are.
    void refreshWhenIdle();

signals:
    // Start-up found no Dock and could not start one.
    void dockDown(const baylo::Outcome& outcome);

private:
    QCoro::Task<> refreshFromOutside();
    static QCoro::Task<> wakeDock(QPointer<AppCore> self);

    // Built in this order and destroyed in the reverse: the gate outlives every operation that holds it.
    OperationGate m_gate;
    DockController m_dock;
    ItemEditor m_items;
    UndoHistory m_history;
    PresetLibrary m_presets;
    PresetTransfer m_transfer;
    bool m_refreshing = false;
    // Something was announced while busy or while a re-read ran: one more re-read when both are over.
    bool m_refreshOwed = false;
};

} // namespace baylo
