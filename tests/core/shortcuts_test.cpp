// The global shortcuts' check of typed and pressed keys, and how they are kept beside whatever else is stored.
#include "app/core/shortcuts.h"
#include "tests/support/fakepreferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace baylo;

namespace {

// Flattens the parser's variant into one string, so a single table can hold accepted and refused
// input alike. The "refused: " prefix keeps a reason from being mistaken for normalised key text.
QString checked(const QString& typed)
{
    const auto result = parseShortcut(typed);
    if (const auto* keys = std::get_if<ShortcutKeys>(&result))
        return shortcutText(*keys);
    return QStringLiteral("refused: ") + std::get<QString>(result);
}

// Has a third outcome besides keys and a reason: an empty result, while nothing but modifiers is
// down. It must be ruled out before the last line, where std::get would throw on it.
QString pressed(int key, Qt::KeyboardModifiers modifiers)
{
    const PressedShortcut result = checkPressedShortcut(key, modifiers);
    if (std::holds_alternative<std::monostate>(result))
        return QStringLiteral("waiting");
    if (const auto* keys = std::get_if<ShortcutKeys>(&result))
        return shortcutText(*keys);
    return QStringLiteral("refused: ") + std::get<QString>(result);
}

// Reads the raw JSON rather than going through storedShortcuts(), so entries that do not read as
// keys can be compared too. Text that is not JSON gives an empty object.
QJsonObject storedObject(const test::ScopedPreferences& prefs)
{
    return QJsonDocument::fromJson(prefs->values.value("shortcuts").toUtf8()).object();
}

} // namespace

TEST(Shortcuts, TypedKeysAreCheckedAndNormalised)
{
    // The parts are cut at "+", which explains two of the refusals: "Ctrl++" leaves an empty part,
    // and "Ctrl+M, Ctrl+N" leaves "M, Ctrl" in the middle, refused as a key before N can count as
    // a second one. F24 and F25 mark the upper bound of the F-keys.
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+Alt+M", "Ctrl+Alt+M"},
        {" alt + ctrl + m ", "Ctrl+Alt+M"}, // any order, any case, blanks around the parts
        {"Meta+Shift+Ctrl+Alt+1", "Ctrl+Alt+Shift+Meta+1"},
        {"Cmd+Option+Left", "Ctrl+Alt+Left"}, // the Mac's names for Qt's Ctrl and Alt
        {"Super+pageup", "Meta+PgUp"},
        {"Ctrl+Delete", "Ctrl+Del"},
        {"Ctrl+/", "Ctrl+/"},
        {"F5", "F5"}, // F-keys may stand alone
        {"shift+f24", "Shift+F24"},
        {"M", "refused: “M” needs Ctrl (Command on a Mac), Alt or Meta"},
        {"Shift+M", "refused: “Shift+M” needs Ctrl (Command on a Mac), Alt or Meta"},
        {"F25", "refused: “F25” is not a key Baylo can take as a global shortcut"},
        {"F05", "refused: “F05” is not a key Baylo can take as a global shortcut"},
        {"Ctrl+Alt", "refused: “Ctrl+Alt” has no key besides its modifiers"},
        {"Ctrl+M+N", "refused: “Ctrl+M+N” has two keys; a shortcut is one key and its modifiers"},
        {"Ctrl+Tab", "refused: “Tab” is not a key Baylo can take as a global shortcut"},
        {"Ctrl++", "refused: “” is not a key Baylo can take as a global shortcut"},
        {"Ctrl+M, Ctrl+N", "refused: “M, Ctrl” is not a key Baylo can take as a global shortcut"},
        {"", "refused: no keys given"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(checked(QString::fromUtf8(typed)).toStdString(), expected) << typed;
}

TEST(Shortcuts, PressedKeysWaitForTheKeyAndGetTheSameCheck)
{
    // Pressing a modifier sends a key event of its own, with the modifier as the key. That must
    // read as unfinished input, not as a refusal.
    EXPECT_EQ(pressed(Qt::Key_Control, Qt::ControlModifier), "waiting");
    EXPECT_EQ(pressed(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier), "waiting");
    EXPECT_EQ(pressed(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier), "Ctrl+Alt+M");
    // The keypad's flag is no modifier a shortcut keeps.
    EXPECT_EQ(pressed(Qt::Key_Up, Qt::MetaModifier | Qt::KeypadModifier), "Meta+Up");
    EXPECT_EQ(pressed(Qt::Key_F13, {}), "F13");
    EXPECT_EQ(pressed(Qt::Key_M, Qt::ShiftModifier).toStdString(),
              "refused: “Shift+M” needs Ctrl (Command on a Mac), Alt or Meta");
    // A shifted symbol arrives as its own key code, here "!", and is refused even though Ctrl is
    // held.
    EXPECT_TRUE(pressed(Qt::Key_Exclam, Qt::ControlModifier).startsWith("refused: That key cannot"));
    EXPECT_TRUE(pressed(Qt::Key_Escape, Qt::ControlModifier).startsWith("refused: "));
}

TEST(Shortcuts, KeptEntriesThatDoNotReadStayAndTwoActionsNeverShareKeys)
{
    test::ScopedPreferences prefs;
    // Three kinds of entry that give no usable keys: a number instead of text, keys that lack a
    // needed modifier, and valid keys under a name that ends up in neither list below.
    prefs->values.insert("shortcuts", R"({"undo": 42, "next-preset": "Shift+Q", "someday": "Ctrl+K"})");
    StoredShortcuts stored = storedShortcuts();
    EXPECT_FALSE(stored.damaged);
    EXPECT_TRUE(stored.keys.isEmpty());
    // In name order, not in the order of the stored text, where "undo" comes first.
    EXPECT_EQ(stored.unreadable, (QStringList{"next-preset", "undo"}));

    const ShortcutKeys ctrlAltM{Qt::Key_M, Qt::ControlModifier | Qt::AltModifier};
    // No value means the shortcut was stored; a string is the reason it was not.
    EXPECT_EQ(storeShortcut("toggle-mode", ctrlAltM), std::nullopt);
    QJsonObject kept = storedObject(prefs);
    EXPECT_EQ(kept["toggle-mode"], "Ctrl+Alt+M");
    EXPECT_EQ(kept["undo"], 42);
    EXPECT_EQ(kept["next-preset"], "Shift+Q");
    EXPECT_EQ(kept["someday"], "Ctrl+K");

    // The same keys for another action: refused, naming the action that has them; nothing written.
    const int writes = prefs->writes;
    EXPECT_EQ(storeShortcut("show-window", ctrlAltM).value_or("").toStdString(),
              "Ctrl+Alt+M is already the shortcut of “Toggle Minimal/Normal” (toggle-mode)");
    EXPECT_EQ(prefs->writes, writes);
    // Setting the same keys again for the action that has them is no conflict.
    EXPECT_EQ(storeShortcut("toggle-mode", ctrlAltM), std::nullopt);

    // Storing no keys removes the action's entry and leaves its neighbours alone.
    EXPECT_EQ(storeShortcut("toggle-mode", std::nullopt), std::nullopt);
    kept = storedObject(prefs);
    EXPECT_FALSE(kept.contains("toggle-mode"));
    EXPECT_EQ(kept["undo"], 42);

    prefs->failing = true;
    // Ctrl+Alt+M was freed above, so the error here comes from the failed write and not from a
    // conflict.
    EXPECT_TRUE(storeShortcut("undo", ctrlAltM).has_value());
}

TEST(Shortcuts, ADamagedStoreIsNeverReplaced)
{
    test::ScopedPreferences prefs;
    // Here the text as a whole does not parse, unlike a bad entry inside a readable object, which
    // leaves the damaged flag unset.
    prefs->values.insert("shortcuts", "{not json");
    EXPECT_TRUE(storedShortcuts().damaged);
    const auto refused = storeShortcut("undo", ShortcutKeys{Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier});
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains("cannot be read")) << refused->toStdString();
    EXPECT_EQ(prefs->values.value("shortcuts"), "{not json");
}
