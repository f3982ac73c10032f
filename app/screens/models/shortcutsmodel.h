#pragma once

#include "app/core/appcore.h"
#include "app/screens/models/homeactions.h"
#include "app/screens/models/toasts.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace baylo {

// The "Shortcuts" card and what a global shortcut does: one row per action of shortcutActions() with its kept
// keys and what the host said of them, the recorder that listens for a key, and the actions themselves. It
// registers the kept keys with the host's GlobalShortcuts (none: nothing is registered) and again whenever a
// command may have changed them.
class ShortcutsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    // False where the desktop does not let a program take a key; the card then says `unavailableText`.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY availableChanged)
    // The action whose recorder listens for a key; empty when none does.
    Q_PROPERTY(QString recording READ recording NOTIFY recordingChanged)

public:
    enum Role {
        ActionRole = Qt::UserRole + 1,
        LabelRole,
        KeysRole,           // "Ctrl+Alt+M", empty for none
        ButtonTextRole,     // what the recorder shows
        ProblemRole,        // why the keys do not work, or a key just pressed was refused; empty when they do
        TakenRole,          // another program has the keys
        RecordingRole,      // this row's recorder listens
        AccessibleNameRole, // the recorder's: "Toggle Minimal/Normal shortcut: Ctrl+Alt+M"
    };

    ShortcutsModel(AppCore& core, HomeActions& actions, ToastModel& toasts, QObject* parent = nullptr);
    ~ShortcutsModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] bool available() const { return m_unavailable.isEmpty(); }
    [[nodiscard]] const QString& unavailableText() const { return m_unavailable; }
    [[nodiscard]] const QString& recording() const { return m_recording; }

    // Reads the kept keys and registers those that changed (or did not work) with the host.
    void reload();

    // The recorder's button: starts listening for `action`'s key, or stops when it listens already.
    Q_INVOKABLE void record(const QString& action);
    Q_INVOKABLE void cancelRecording();
    // A key the recorder heard: true when it used it (Escape cancels; a modifier alone waits for the key; Tab
    // cancels and is left to move the focus).
    Q_INVOKABLE bool keyPressed(int key, int modifiers);
    Q_INVOKABLE void clear(const QString& action);

    // What a registered key does: the same as the control that does it in the window; while a recorder listens,
    // the key is one pressed there.
    void activate(const QString& action);

signals:
    void availableChanged();
    void recordingChanged();

private:
    struct Row {
        QString action;
        QString label;
        QString keys;    // as kept
        QString bound;   // as registered with the host; empty when not
        QString problem; // see ProblemRole
        bool taken = false;
    };

    [[nodiscard]] int rowOf(const QString& action) const;
    void changed(int row);
    // Keeps `keys` (empty: none) for the row's action, then registers it.
    void keep(int row, const QString& keys);
    void registerRow(Row& row);
    void loadNextPreset();

    AppCore& m_core;
    QPointer<HomeActions> m_actions;
    QPointer<ToastModel> m_toasts;
    std::vector<Row> m_rows;
    QString m_unavailable;
    QString m_recording;
    QSet<QString> m_toldTaken; // "action=keys" already shown as a toast
};

} // namespace baylo
