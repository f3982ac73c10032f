#pragma once

#include "app/dock/changejournal.h"
#include "app/dock/dockcontroller.h"
#include "app/dock/outcome.h"
#include "app/history/journal.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace baylo {

// The undo history: a snapshot of the whole Dock domain before every change, journalled in the app's data
// folder, and the undo, redo and go-back steps that bring one back as a preset load applies its file.
class UndoHistory : public QObject, public ChangeJournal {
    Q_OBJECT
    // What Undo and Redo would take back ("" when nothing), and the undo entries newest first, each a map of
    // file, time (as shown) and label.
    Q_PROPERTY(QString undoLabel READ undoLabel NOTIFY changed)
    Q_PROPERTY(QString redoLabel READ redoLabel NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)

public:
    UndoHistory(DockController& dock, QObject* parent = nullptr);

    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }

    // Exports the whole Dock domain into the history folder and journals it under `label`, clearing the redo
    // entries: the one place every change calls first. Does nothing while "Keep undo history" is off; a
    // snapshot that cannot be taken only logs a warning, and the change goes ahead.
    QCoro::Task<bool> takeSnapshot(QString label) override;
    // Brings back the newest undo (redo) snapshot as a preset load applies its file, after taking one of the
    // Dock as it is for the way back, then reads the Dock again. Refused while busy; a snapshot that is not a
    // property list, or an import that fails, leaves the Dock and the history as they were.
    QCoro::Task<Outcome> undo();
    QCoro::Task<Outcome> redo();
    // Goes back to the undo entry with this snapshot file, taking back every newer change at once.
    QCoro::Task<Outcome> restoreEntry(QString file);
    // The History list's choice: asks first.
    QCoro::Task<Outcome> chooseEntry(QString file);

    [[nodiscard]] const Journal& journal() const { return m_journal; }
    [[nodiscard]] QString undoLabel() const;
    [[nodiscard]] QString redoLabel() const;
    [[nodiscard]] QVariantList items() const;
    // Reads the journal again (another Baylo may have changed it).
    void reload();
    // At start-up: settles a step a killed Baylo left pending, moves aside the files the journal does not
    // name (into a leftovers-<stamp> folder, never deleted), then reads the journal.
    QCoro::Task<> tidy();

signals:
    void changed();

private:
    enum class Step { undo, redo, restore };
    static QCoro::Task<bool> snapshotInto(QPointer<UndoHistory> self, QString label);
    QCoro::Task<Outcome> step(Step step, QString file);
    void setJournal(const Journal& journal);

    DockController& m_dock;
    Dialogs* m_dialogs = nullptr;
    Journal m_journal;
};

} // namespace baylo
