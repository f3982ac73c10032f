/*
 * Turns typed text or a pressed key into one key with its modifiers, writes such a pair back as
 * text, and keeps one text per action in a JSON object in the preferences. Typed text goes through
 * parseShortcut and key events through checkPressedShortcut; both finish with modifierProblem.
 * What shortcutText writes must be readable by parseShortcut, since stored entries come back that
 * way, so both directions work from the same tables. Nothing is cached: storeShortcut reads the
 * whole object, checks for a clash, changes one entry and writes the object back.
 */
#include "app/core/shortcuts.h"

#include "engine/services.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <array>

namespace baylo {

namespace {

// The ids are also the JSON names of the kept entries, so a changed id no longer finds the keys
// stored under the old one.
constexpr std::array kActions{
    ShortcutAction{"toggle-mode", "Toggle Minimal/Normal"},
    ShortcutAction{"next-preset", "Load the next preset"},
    ShortcutAction{"undo", "Undo the last change"},
    ShortcutAction{"show-window", "Show or hide the window"},
};

constexpr auto kShortcutsKey = "shortcuts";

struct NamedKey {
    Qt::Key key;
    const char* name; // Qt's portable spelling
};

// Keys other than letters, digits and F-keys that every platform's keyboard has in the same place. Keys whose
// meaning depends on the layout beyond these, keypad keys and the ones the system keeps (Tab, Escape) are left
// out.
constexpr std::array kNamedKeys{
    NamedKey{Qt::Key_Space, "Space"},   NamedKey{Qt::Key_Return, "Return"},  NamedKey{Qt::Key_Backspace, "Backspace"},
    NamedKey{Qt::Key_Delete, "Del"},    NamedKey{Qt::Key_Insert, "Ins"},     NamedKey{Qt::Key_Home, "Home"},
    NamedKey{Qt::Key_End, "End"},       NamedKey{Qt::Key_PageUp, "PgUp"},    NamedKey{Qt::Key_PageDown, "PgDown"},
    NamedKey{Qt::Key_Left, "Left"},     NamedKey{Qt::Key_Up, "Up"},          NamedKey{Qt::Key_Right, "Right"},
    NamedKey{Qt::Key_Down, "Down"},     NamedKey{Qt::Key_Minus, "-"},        NamedKey{Qt::Key_Equal, "="},
    NamedKey{Qt::Key_BracketLeft, "["}, NamedKey{Qt::Key_BracketRight, "]"}, NamedKey{Qt::Key_Semicolon, ";"},
    NamedKey{Qt::Key_Apostrophe, "'"},  NamedKey{Qt::Key_Comma, ","},        NamedKey{Qt::Key_Period, "."},
    NamedKey{Qt::Key_Slash, "/"},       NamedKey{Qt::Key_Backslash, "\\"},   NamedKey{Qt::Key_QuoteLeft, "`"},
};

// Other spellings people type for the same keys.
constexpr std::array kKeyAliases{
    NamedKey{Qt::Key_Delete, "Delete"},     NamedKey{Qt::Key_Insert, "Insert"}, NamedKey{Qt::Key_PageUp, "PageUp"},
    NamedKey{Qt::Key_PageDown, "PageDown"}, NamedKey{Qt::Key_Return, "Enter"},
};

struct NamedModifier {
    Qt::KeyboardModifier modifier;
    const char* name;
};

// Qt's order; the first spelling of each is the portable one.
constexpr std::array kModifiers{
    NamedModifier{Qt::ControlModifier, "Ctrl"},    NamedModifier{Qt::AltModifier, "Alt"},
    NamedModifier{Qt::ShiftModifier, "Shift"},     NamedModifier{Qt::MetaModifier, "Meta"},
    NamedModifier{Qt::ControlModifier, "Control"}, NamedModifier{Qt::ControlModifier, "Cmd"},
    NamedModifier{Qt::ControlModifier, "Command"}, NamedModifier{Qt::AltModifier, "Option"},
    NamedModifier{Qt::MetaModifier, "Super"},
};

// Masks out whatever else a key event carries, such as the keypad flag, so that a pressed shortcut
// compares equal to the same one typed.
constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

bool isFunctionKey(Qt::Key key) { return key >= Qt::Key_F1 && key <= Qt::Key_F24; }

// The portable name of a key Baylo can take, or nothing.
QString keyName(int key)
{
    // Qt's codes for these keys are their character codes, so Key_M becomes "M" directly.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
    if (isFunctionKey(Qt::Key(key)))
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // The aliases are not searched here, so a typed "Enter" is written back as "Return" and stored
    // texts keep one spelling per key.
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key)
            return QLatin1String(k.name);
    return {};
}

// Reads back what keyName writes, and also takes the aliases and any letter case. An unknown or
// empty name gives nothing.
std::optional<Qt::Key> keyNamed(const QString& name)
{
    if (name.size() == 1) {
        const QChar c = name.front().toUpper();
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return Qt::Key(c.unicode());
    }
    if (name.size() >= 2 && name.front().toUpper() == u'F') {
        bool number = false;
        const int n = name.mid(1).toInt(&number);
        // Comparing with the number's own text refuses forms that toInt would accept, such as
        // "F05". "F5" gives n = 5 and so Key_F1 + 4.
        if (number && n >= 1 && n <= 24 && name.mid(1) == QString::number(n))
            return Qt::Key(Qt::Key_F1 + n - 1);
    }
    for (const auto& table : {std::span<const NamedKey>(kNamedKeys), std::span<const NamedKey>(kKeyAliases)})
        for (const NamedKey& k : table)
            if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
                return k.key;
    return std::nullopt;
}

std::optional<QString> modifierProblem(const ShortcutKeys& keys)
{
    // Shift is masked out before the test: Shift+M leaves no modifier and is refused, while
    // Ctrl+Shift+M leaves Ctrl and passes.
    if (isFunctionKey(keys.key) || (keys.modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier)))
        return std::nullopt;
    return QStringLiteral("“%1” needs Ctrl (Command on a Mac), Alt or Meta").arg(shortcutText(keys));
}

} // namespace

std::span<const ShortcutAction> shortcutActions() { return kActions; }

// Ids match exactly, case included. The pointer refers to the static table, so it stays valid; an
// unknown id gives null.
const ShortcutAction* shortcutAction(const QString& id)
{
    for (const ShortcutAction& a : kActions)
        if (id == QLatin1String(a.id))
            return &a;
    return nullptr;
}

QString shortcutText(const ShortcutKeys& keys)
{
    QString text;
    // The first four rows must stay the portable names, one for each modifier. Going on into the
    // aliases would add "Control+" after "Ctrl+".
    for (const NamedModifier& m : std::span(kModifiers).first(4))
        if (keys.modifiers.testFlag(m.modifier))
            text += QLatin1String(m.name) + QLatin1Char('+');
    return text + keyName(keys.key);
}

std::variant<ShortcutKeys, QString> parseShortcut(const QString& typed)
{
    const QString whole = typed.trimmed();
    if (whole.isEmpty())
        return QStringLiteral("no keys given");
    // "Ctrl++" names the plus key, which is not one Baylo takes; the empty part says so below.
    const QStringList parts = whole.split(QLatin1Char('+'));
    // The key starts as Key_unknown, which the loop and the check after it read as "no key yet".
    ShortcutKeys keys;
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        const NamedModifier* modifier = nullptr;
        for (const NamedModifier& m : kModifiers)
            if (part.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
                modifier = &m;
        if (modifier) {
            // Modifiers are combined as flags, so naming one twice, as in "Ctrl+Control+M", does
            // no more than naming it once.
            keys.modifiers |= modifier->modifier;
            continue;
        }
        const std::optional<Qt::Key> key = keyNamed(part);
        if (!key)
            return QStringLiteral("“%1” is not a key Baylo can take as a global shortcut").arg(part);
        if (keys.key != Qt::Key_unknown)
            return QStringLiteral("“%1” has two keys; a shortcut is one key and its modifiers").arg(whole);
        keys.key = *key;
    }
    if (keys.key == Qt::Key_unknown)
        return QStringLiteral("“%1” has no key besides its modifiers").arg(whole);
    // This waits until all parts are read, because a modifier may follow the key, as in "M+Ctrl".
    if (const auto problem = modifierProblem(keys))
        return *problem;
    return keys;
}

PressedShortcut checkPressedShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return std::monostate{};
    default:
        break;
    }
    // Qt reports Shift+Tab as its own key, and the keypad as a modifier the shortcut does not keep.
    const ShortcutKeys keys{Qt::Key(key), modifiers & kShortcutModifiers};
    // A key without a name is refused here, because shortcutText could not write it in a form that
    // parseShortcut reads back.
    if (keyName(key).isEmpty())
        return QStringLiteral("That key cannot be a global shortcut: use a letter, a digit, F1–F24, an arrow or "
                              "Space with Ctrl, Alt or Meta");
    if (const auto problem = modifierProblem(keys))
        return *problem;
    return keys;
}

StoredShortcuts shortcutsFromJson(const QString& text)
{
    StoredShortcuts stored;
    // An empty preference means that no shortcut was set yet, which is not damage, so
    // storeShortcut may still write to it.
    if (text.trimmed().isEmpty())
        return stored;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        stored.damaged = true;
        return stored;
    }
    // The whole object is kept, with ids that kActions does not list, so that storeShortcut can
    // write them back unchanged.
    stored.raw = doc.object();
    for (const ShortcutAction& a : kActions) {
        const QString id = QLatin1String(a.id);
        const QJsonValue value = stored.raw.value(id);
        if (value.isUndefined() || value.isNull())
            continue;
        // A value that is not text gets a default variant, which already holds ShortcutKeys with
        // Key_unknown. The isString test on the next line is therefore needed, or a number would
        // count as a valid shortcut.
        const auto keys = value.isString() ? parseShortcut(value.toString()) : std::variant<ShortcutKeys, QString>();
        if (value.isString() && std::holds_alternative<ShortcutKeys>(keys))
            stored.keys.insert(id, std::get<ShortcutKeys>(keys));
        else
            stored.unreadable.append(id);
    }
    return stored;
}

StoredShortcuts storedShortcuts()
{
    const auto prefs = engine::Services::instance().preferences();
    return prefs ? shortcutsFromJson(prefs->string(QLatin1String(kShortcutsKey))) : StoredShortcuts{};
}

std::optional<QString> shortcutHolder(const StoredShortcuts& stored, const ShortcutKeys& keys, const QString& action)
{
    // The action's own entry is passed over, so setting the same keys again is no clash.
    // Unreadable entries are not in this map and hold no keys.
    for (auto it = stored.keys.cbegin(); it != stored.keys.cend(); ++it)
        if (it.key() != action && it.value() == keys)
            return it.key();
    return std::nullopt;
}

std::optional<QString> storeShortcut(const QString& action, std::optional<ShortcutKeys> keys)
{
    const auto prefs = engine::Services::instance().preferences();
    if (!prefs)
        return QStringLiteral("there are no preferences to keep shortcuts in");
    StoredShortcuts stored = shortcutsFromJson(prefs->string(QLatin1String(kShortcutsKey)));
    if (stored.damaged)
        return QStringLiteral("the kept shortcuts (preference “%1”) cannot be read; they are left as they are")
            .arg(QLatin1String(kShortcutsKey));
    if (keys) {
        if (const auto holder = shortcutHolder(stored, *keys, action)) {
            // Not null, because shortcutsFromJson fills the map with ids taken from kActions.
            const ShortcutAction* other = shortcutAction(*holder);
            return QStringLiteral("%1 is already the shortcut of “%2” (%3)")
                .arg(shortcutText(*keys), QLatin1String(other->label), *holder);
        }
        // This also replaces an entry of the same action that could not be read.
        stored.raw.insert(action, shortcutText(*keys));
    } else {
        stored.raw.remove(action);
    }
    const QString text = QString::fromUtf8(QJsonDocument(stored.raw).toJson(QJsonDocument::Compact));
    if (!prefs->setString(QLatin1String(kShortcutsKey), text))
        return QStringLiteral("the preferences refused the shortcut");
    return std::nullopt;
}

} // namespace baylo
