// The "Shortcuts" card through the real QML: a key recorded by pressing it, Escape, Clear, a key another program
// holds, a change a command made, and a desktop that allows no global shortcuts.
#include "tests/screens/screenfixture.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/temphome.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScreenFixture;

namespace {

// The host's registration as the card sees it: keys listed in `taken` belong to another program.
class FakeShortcuts : public engine::GlobalShortcuts {
public:
    QString unavailable;
    QStringList taken;
    QMap<QString, QString> bound; // action → keys
    QStringList calls;

    [[nodiscard]] QString unavailableReason() const override { return unavailable; }
    Binding bind(const QString& action, const QString& keys) override
    {
        calls.append("bind " + action + " " + keys);
        bound.remove(action);
        if (taken.contains(keys))
            return {Result::taken, "Taken by another program"};
        bound.insert(action, keys);
        return {Result::bound, {}};
    }
    void unbind(const QString& action) override
    {
        calls.append("unbind " + action);
        bound.remove(action);
    }
};

class ShortcutsCard : public ::testing::Test {
protected:
    ShortcutsCard() { engine::Services::instance().setGlobalShortcuts(host); }
    ~ShortcutsCard() override { engine::Services::instance().setGlobalShortcuts(nullptr); }

    [[nodiscard]] QJsonObject kept() const
    {
        return QJsonDocument::fromJson(prefs->values.value("shortcuts").toUtf8()).object();
    }
    static QString text(QQuickItem* item) { return item->property("text").toString(); }
    static QString accessibleName(QQuickItem* item)
    {
        return QAccessible::queryAccessibleInterface(item)->text(QAccessible::Name);
    }
    // The recorder's caption: its one text child.
    static QString caption(QQuickItem* recorder)
    {
        for (QQuickItem* child : recorder->childItems())
            if (child->inherits("QQuickText"))
                return text(child);
        return {};
    }

    test::TempHome home;
    test::ScopedPreferences prefs;
    std::shared_ptr<FakeShortcuts> host = std::make_shared<FakeShortcuts>();
};

} // namespace

TEST_F(ShortcutsCard, RecordsAPressedKeyAfterRefusingOneWithoutModifiers)
{
    ScreenFixture f;
    QQuickItem* recorder = f.item("shortcutRecord_toggle-mode");
    EXPECT_EQ(caption(recorder), "Record shortcut");
    EXPECT_EQ(accessibleName(recorder), "Toggle Minimal/Normal shortcut: none");
    EXPECT_TRUE(host->calls.isEmpty()) << "nothing is set by default";

    // The Press action is a click.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(recorder);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->shortcuts()->recording() == "toggle-mode"; }));
    EXPECT_TRUE(recorder->hasActiveFocus());
    EXPECT_EQ(caption(recorder), "Press keys…");

    QTest::keyClick(&f.view(), Qt::Key_M);
    ScreenFixture::settle();
    EXPECT_EQ(text(f.item("shortcutProblem_toggle-mode")).toStdString(),
              "“M” needs Ctrl (Command on a Mac), Alt or Meta");
    EXPECT_EQ(f.screen()->shortcuts()->recording(), "toggle-mode") << "still listening";

    QTest::keyPress(&f.view(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(&f.view(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    ScreenFixture::settle();
    EXPECT_TRUE(f.screen()->shortcuts()->recording().isEmpty());
    EXPECT_EQ(kept()["toggle-mode"], "Ctrl+Alt+M");
    EXPECT_EQ(host->bound.value("toggle-mode"), "Ctrl+Alt+M");
    EXPECT_EQ(caption(recorder), "Ctrl+Alt+M");
    EXPECT_EQ(accessibleName(recorder), "Toggle Minimal/Normal shortcut: Ctrl+Alt+M");
    EXPECT_TRUE(text(f.item("shortcutProblem_toggle-mode")).isEmpty());

    // Another action may not have the same keys: the recorder says which has them and keeps listening.
    f.click("shortcutRecord_undo");
    QTest::keyClick(&f.view(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    ScreenFixture::settle();
    EXPECT_TRUE(text(f.item("shortcutProblem_undo")).contains("already the shortcut of “Toggle Minimal/Normal”"))
        << text(f.item("shortcutProblem_undo")).toStdString();
    EXPECT_FALSE(kept().contains("undo"));

    // The platform hands a registered key to Baylo as a press of its shortcut, never to the recorder: while it
    // listens, that press is a key pressed there, and the mode stays as it is.
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    f.click("shortcutRecord_undo");
    ASSERT_TRUE(text(f.item("shortcutProblem_undo")).isEmpty());
    emit engine::Services::instance().events()->shortcutActivated("toggle-mode");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !text(f.item("shortcutProblem_undo")).isEmpty(); }));
    EXPECT_TRUE(text(f.item("shortcutProblem_undo")).contains("already the shortcut of “Toggle Minimal/Normal”"));
    EXPECT_EQ(f.screen()->shortcuts()->recording(), "undo");
    EXPECT_FALSE(f.screen()->dock()->minimal());
    EXPECT_FALSE(f.screen()->gate()->busy());
}

TEST_F(ShortcutsCard, EscapeCancelsAndClearLetsTheKeyGo)
{
    prefs->values.insert("shortcuts", R"({"undo": "Ctrl+Alt+Z"})");
    ScreenFixture f;
    EXPECT_EQ(host->bound.value("undo"), "Ctrl+Alt+Z");

    f.click("shortcutRecord_undo");
    ASSERT_EQ(f.screen()->shortcuts()->recording(), "undo");
    QTest::keyClick(&f.view(), Qt::Key_Escape);
    ScreenFixture::settle();
    EXPECT_TRUE(f.screen()->shortcuts()->recording().isEmpty());
    EXPECT_EQ(caption(f.item("shortcutRecord_undo")), "Ctrl+Alt+Z");
    EXPECT_EQ(kept()["undo"], "Ctrl+Alt+Z");

    f.click("shortcutClear_undo");
    ScreenFixture::settle();
    EXPECT_FALSE(kept().contains("undo"));
    EXPECT_FALSE(host->bound.contains("undo"));
    EXPECT_EQ(host->calls.last(), "unbind undo");
    EXPECT_EQ(caption(f.item("shortcutRecord_undo")), "Record shortcut");
    EXPECT_FALSE(f.item("shortcutClear_undo")->isEnabled());

    // The window's own Ctrl+Z is a key like any other while the recorder listens.
    f.click("shortcutRecord_undo");
    QTest::keyClick(&f.view(), Qt::Key_Z, Qt::ControlModifier);
    ScreenFixture::settle();
    EXPECT_EQ(kept()["undo"], "Ctrl+Z");
    EXPECT_EQ(host->bound.value("undo"), "Ctrl+Z");
}

TEST_F(ShortcutsCard, AKeyAnotherProgramHoldsIsShownOnItsRowAndToastedOnce)
{
    host->taken = {"Ctrl+Alt+T"};
    prefs->values.insert("shortcuts", R"({"next-preset": "Ctrl+Alt+T"})");
    ScreenFixture f;
    EXPECT_EQ(text(f.item("shortcutProblem_next-preset")), "Taken by another program");
    EXPECT_TRUE(f.screen()->toasts()->error());
    EXPECT_TRUE(f.screen()->toasts()->message().contains("Ctrl+Alt+T is taken by another program"))
        << f.screen()->toasts()->message().toStdString();

    // A command changes another shortcut: the window reads them again and registers what changed; the taken
    // key is tried again but not toasted again.
    f.screen()->toasts()->clear();
    prefs->values.insert("shortcuts", R"({"next-preset": "Ctrl+Alt+T", "show-window": "F9"})");
    emit engine::Services::instance().events()->outsideOperationEnded(true);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->bound.value("show-window") == "F9"; }));
    EXPECT_EQ(caption(f.item("shortcutRecord_show-window")), "F9");
    EXPECT_EQ(text(f.item("shortcutProblem_next-preset")), "Taken by another program");
    EXPECT_TRUE(f.screen()->toasts()->message().isEmpty());
}

TEST_F(ShortcutsCard, ADesktopWithoutGlobalShortcutsSaysSoAndDisablesTheRecorders)
{
    host->unavailable = QLatin1String(engine::kShortcutsUnavailable);
    ScreenFixture f;
    QQuickItem* sentence = f.item("shortcutsUnavailable");
    EXPECT_TRUE(sentence->isVisible());
    EXPECT_EQ(text(sentence), "This desktop does not allow global shortcuts");
    QQuickItem* recorder = f.item("shortcutRecord_toggle-mode");
    EXPECT_FALSE(recorder->isEnabled());
    f.click("shortcutRecord_toggle-mode");
    QAccessible::queryAccessibleInterface(recorder)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    ScreenFixture::settle();
    EXPECT_TRUE(f.screen()->shortcuts()->recording().isEmpty());
    EXPECT_TRUE(host->calls.isEmpty());
}

// What a press does where it touches no Dock: show or hide the window, and a next preset when there is none.
TEST_F(ShortcutsCard, APressShowsOrHidesTheWindowAndSaysWhenThereIsNoPresetToLoad)
{
    test::ScopedWindow window;
    ScreenFixture f;
    engine::HostEvents* events = engine::Services::instance().events();
    emit events->shortcutActivated("show-window");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return window->toggles == 1; }));
    EXPECT_FALSE(window->visible);
    emit events->shortcutActivated("show-window");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return window->toggles == 2; }));
    EXPECT_TRUE(window->visible);

    ASSERT_TRUE(f.screen()->presets()->presets().isEmpty());
    emit events->shortcutActivated("next-preset");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !f.screen()->toasts()->message().isEmpty(); }));
    EXPECT_EQ(f.screen()->toasts()->message(), "No preset to load: save one first");
    EXPECT_TRUE(f.screen()->toasts()->error());
    EXPECT_EQ(window->toggles, 2) << "nothing to ask about: the window stays as it is";
}
