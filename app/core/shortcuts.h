#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>
#include <span>
#include <variant>

// Global shortcuts: the actions a key can start from anywhere on the desktop, the check of a key a person
// typed or pressed, and where the keys are kept (the preferences the window and the command line share,
// under "shortcuts": an object of action id → keys in Qt's portable text, "Ctrl+Alt+M"). None is set until
// the user sets one. The running window registers them through the host; nothing here registers anything.

namespace baylo {

struct ShortcutAction {
    const char* id;    // what the command line and the preferences call it: "toggle-mode"
    const char* label; // what a person reads: "Toggle Minimal/Normal"
};

// Every action, in the order the card and `baylo shortcuts list` show them. A new action is one row here
// and its case in the window's ShortcutsModel::activate.
[[nodiscard]] std::span<const ShortcutAction> shortcutActions();
[[nodiscard]] const ShortcutAction* shortcutAction(const QString& id);

// A key with its modifiers, as the platforms grab it. `Ctrl` is Qt's: the Command key on a Mac.
struct ShortcutKeys {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const ShortcutKeys&) const = default;
};

// The keys as Qt's portable text, modifiers in Qt's order: "Ctrl+Alt+Shift+Meta+M".
[[nodiscard]] QString shortcutText(const ShortcutKeys& keys);

// What a person typed ("ctrl+alt+m", "Alt+F5", "F13"): the keys, or why they cannot be a global shortcut.
// A shortcut is one key that Baylo can register on every platform, with Ctrl, Alt or Meta (Shift alone is
// not enough, since it only changes what a key types); F1–F24 may stand alone.
[[nodiscard]] std::variant<ShortcutKeys, QString> parseShortcut(const QString& typed);

// A key a person pressed while a recorder listens (a key event's key and modifiers): the same check. Nothing
// (std::monostate) while only modifiers are down, since the key is still to come.
using PressedShortcut = std::variant<std::monostate, ShortcutKeys, QString>;
[[nodiscard]] PressedShortcut checkPressedShortcut(int key, Qt::KeyboardModifiers modifiers);

// The kept shortcuts. An entry that does not read (not text, or not a shortcut) stays in `raw` untouched and
// is listed in `unreadable`; so does anything else the object holds.
struct StoredShortcuts {
    QMap<QString, ShortcutKeys> keys; // by action id
    QStringList unreadable;           // action ids whose entry does not read
    QJsonObject raw;                  // the object as stored
    bool damaged = false;             // the stored text is not an object: it is left alone, never replaced
};

[[nodiscard]] StoredShortcuts shortcutsFromJson(const QString& text);
[[nodiscard]] StoredShortcuts storedShortcuts();

// The action other than `action` whose keys these are, if any.
[[nodiscard]] std::optional<QString> shortcutHolder(const StoredShortcuts& stored, const ShortcutKeys& keys,
                                                    const QString& action);

// Sets (or with nullopt clears) one action's keys and keeps every other entry as it was stored. Returns the
// reason when it could not: the stored shortcuts are damaged, another action has the keys, or the preferences
// refused.
[[nodiscard]] std::optional<QString> storeShortcut(const QString& action, std::optional<ShortcutKeys> keys);

} // namespace baylo
