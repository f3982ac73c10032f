#pragma once

#include "app/dock/dockcontroller.h"
#include "app/dock/outcome.h"
#include "app/presets/editpresetmodel.h"
#include "app/presets/preset.h"
#include "app/presets/presetdialogs.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>

namespace baylo {

// The saved presets: the list as the index holds it, and the operations that save the Dock as a preset, load
// one into it, edit, rename and delete them. Every change of the index is a read-modify-write under its lock.
class PresetLibrary : public QObject {
    Q_OBJECT
    // The saved presets in display order, each a Preset gadget (id, name, date, appCount, plist).
    Q_PROPERTY(QVariantList items READ items NOTIFY presetsChanged)

public:
    PresetLibrary(DockController& dock, QObject* parent = nullptr);

    void setDialogs(PresetDialogs* dialogs) { m_dialogs = dialogs; }
    [[nodiscard]] PresetDialogs* dialogs() const { return m_dialogs; }
    // Loading a preset leaves an undo snapshot here first (not owned; none: no snapshot).
    void setJournal(ChangeJournal* journal) { m_journal = journal; }

    [[nodiscard]] const QList<Preset>& presets() const { return m_presets; }
    // The presets called `name` (names compared without surrounding blanks), in list order.
    [[nodiscard]] QList<Preset> named(const QString& name) const;
    [[nodiscard]] QVariantList items() const;
    void setPresets(QList<Preset> presets);
    [[nodiscard]] std::optional<Preset> presetById(const QString& id) const;

    // Reads the index into the list; at start-up it also moves left-over files aside.
    QCoro::Task<> loadList(bool tidy = false);
    // A read-modify-write of the index under its lock: the index on disk (not the list on screen, which may be
    // older, or not read yet) gets `change`, is written whole, and becomes the list. An unreadable index is set
    // aside first. False, with a log line, when it could not be written: the list and the file are then as they
    // were.
    QCoro::Task<bool> updateIndex(std::function<void(QList<Preset>&)> change);
    // Writes the list as it is as the whole index.
    QCoro::Task<bool> writeIndex();
    // Asks for a name, then saves the Dock under it.
    QCoro::Task<Outcome> save();
    // Asks first, unless the user decided beforehand (a rule they set up).
    QCoro::Task<Outcome> load(Preset preset, bool askFirst = true);
    QCoro::Task<Outcome> remove(Preset preset);
    // A new name for a saved preset; its settings and file stay.
    QCoro::Task<Outcome> rename(Preset preset, QString name);
    // The edit dialog over the preset, then its record (and with "update with current settings", its file).
    QCoro::Task<Outcome> edit(Preset preset);

signals:
    void presetsChanged();

private:
    DockController& m_dock;
    PresetDialogs* m_dialogs = nullptr;
    ChangeJournal* m_journal = nullptr;
    QList<Preset> m_presets;
};

// The log line and outcome of an operation refused because the preset's id names no file; nothing when it
// does.
QCoro::Task<std::optional<Outcome>> refusedForItsId(const Preset& preset, QString operation);

// The log line and outcome of an operation refused because `name` breaks the rule for names; nothing when it
// keeps it.
QCoro::Task<std::optional<Outcome>> refusedName(QString operation, QString name);

// "text" in straight double quotes, as the log and the toasts show names.
[[nodiscard]] QString inQuotes(const QString& text);

} // namespace baylo
