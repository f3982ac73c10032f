#pragma once

#include "app/dock/changejournal.h"
#include "app/dock/dockitems.h"
#include "app/dock/dockuser.h"
#include "app/dock/itemedits.h"
#include "app/dock/operationgate.h"
#include "app/dock/outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace baylo {

// The Dock's items as a read found them; `error` says why there are none when the read failed.
struct ItemsReading {
    bool ok = false;
    QList<DockItem> items;
    QString error;
};

// Whose items a change edits, and whether it may restart their Dock to show it.
struct ItemTarget {
    DockUser user;
    bool restart = true;
    // One of many homes: one without Dock settings is passed over, not failed.
    bool passOverUnset = false;
};

// Reads and changes the Dock's items. A change exports the domain through the preferences daemon, edits it in
// memory and imports it with the Dock stopped, which is then killed so that it starts on the new items: the
// order of a preset load, and through the same check that the Dock came back.
class ItemEditor : public QObject {
    Q_OBJECT

public:
    explicit ItemEditor(OperationGate& gate, QObject* parent = nullptr);

    // Where a change records the Dock before it (not owned; none: no snapshots).
    void setJournal(ChangeJournal* journal) { m_journal = journal; }

    QCoro::Task<ItemsReading> read(DockUser user = {});
    // One operation: through the gate, logged under "ITEMS: `what`", with an undo snapshot before the import
    // (of Baylo's own user's Dock only: the history undoes what it can reach again).
    QCoro::Task<Outcome> change(QString what, ItemEdit edit, ItemTarget target = {});

signals:
    // A change reached the Dock.
    void itemsChanged();

private:
    OperationGate& m_gate;
    ChangeJournal* m_journal = nullptr;
};

// The domain as `defaults export` printed it, as items; throws PlistError or ItemError.
[[nodiscard]] DockItems itemsOfExport(const QByteArray& exported);

} // namespace baylo
