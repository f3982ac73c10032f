// A preset saved, edited, loaded and deleted entirely through the window, against the Dock stand-in.
#include "app/runner/log.h"
#include "app/screens/models/dialoghost.h"
#include "tests/presetscreens/presetfixture.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"

#include <QAccessible>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::ScreenFixture;

namespace {

// Looks through all the lines there are and removes none, so a match from an earlier step counts
// too. The part searched for should belong to one step only.
bool logHas(const QString& part)
{
    for (const QString& line : ActivityLog::lines()) {
        if (line.contains(part))
            return true;
    }
    return false;
}

} // namespace

// One preset goes through all four steps, each relying on the state the step before left behind,
// so the order cannot be changed.
TEST(PresetScreensOnDock, SaveEditLoadAndDeleteThroughTheWindow)
{
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    ScreenFixture f(1400);
    DockController* dock = f.screen()->dock();
    OperationGate* gate = f.screen()->gate();
    PresetLibrary* presets = f.screen()->presets();
    ToastModel* toast = f.screen()->toasts();
    DialogHost* host = f.screen()->dialogs();
    // Every toast as it is shown: an earlier toast's clear may empty a later one before it is read.
    QStringList toasts;
    QObject::connect(toast, &ToastModel::messageChanged, toast, [&] {
        if (!toast->message().isEmpty())
            toasts << toast->message();
    });
    // Matches part of any toast collected so far, not just the current one. A step that waits on
    // this needs a text that no earlier step has shown.
    const auto shown = [&](const QString& part) {
        return std::any_of(toasts.cbegin(), toasts.cend(), [&](const QString& t) { return t.contains(part); });
    };
    // Save: the button, a name typed with spaces around it, Return.
    f.click("savePresetButton");
    ScreenFixture::settle();
    test::typeText(&f.view(), QStringLiteral(" Focus "));
    QTest::keyClick(&f.view(), Qt::Key_Return);
    // Both conditions matter: the preset may be in the list while the operation that saves it
    // still holds the gate.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return presets->presets().size() == 1 && !gate->busy(); }));
    // Kept as a copy, because its id and file path are still needed after the preset has been
    // edited and deleted.
    const Preset saved = presets->presets().first();
    // The name dialog hands back " Focus " as typed; the spaces are removed on the way into the
    // library.
    EXPECT_EQ(saved.name(), "Focus");
    EXPECT_TRUE(QFile::exists(saved.plist()));
    EXPECT_TRUE(shown(QStringLiteral("\"Focus\" saved — "))) << toasts.join(" | ").toStdString();
    ScreenFixture::settle();
    const QString id = saved.id();
    QQuickItem* row = f.item(QStringLiteral("presetRow_") + id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(test::childNamed(row, "presetName")->property("text").toString(), "Focus");
    // Only the start of the subtitle is compared, as the date after it depends on when the test
    // runs.
    EXPECT_TRUE(test::childNamed(row, "presetSubtitle")
                    ->property("text")
                    .toString()
                    .startsWith(QString::number(saved.appCount()) + QStringLiteral(" apps  ·  ")));

    // Edit: a new name, the icon size dragged to its smallest, Save.
    f.click(QStringLiteral("editPreset_") + id);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.find("editNameField") != nullptr; }));
    ScreenFixture::settle();
    f.clickAt(f.at(f.item("editNameField")));
    QTest::keyClick(&f.view(), Qt::Key_A, Qt::ControlModifier);
    test::typeText(&f.view(), QStringLiteral("Deep Focus"));
    QQuickItem* size = f.item("editSize");
    // The drag ends one pixel from the left edge, where the slider can only give its lowest stop,
    // so exactly 16 can be expected instead of a value within a tolerance.
    f.drag(f.at(size, {size->width() / 2, size->height() / 2}), f.at(size, {1, size->height() / 2}), 6);
    ScreenFixture::settle();
    EXPECT_EQ(f.item("editSizeValue")->property("text").toString(), "16 px");
    f.click("editSave");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shown(QStringLiteral("updated")); }))
        << toasts.join(" | ").toStdString();
    // The toast alone does not end this step: the test also waits for this log entry before it
    // goes on to load the edited preset.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return logHas(QStringLiteral("OUT[p-update-plist]")); }));
    EXPECT_EQ(presets->presets().first().name(), "Deep Focus");
    EXPECT_EQ(presets->presets().first().tweaks()["size"], 16);
    ScreenFixture::settle();
    // The list is drawn anew from the changed presets.
    row = f.item(QStringLiteral("presetRow_") + id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(test::childNamed(row, "presetName")->property("text").toString(), "Deep Focus");

    // Load: the confirmation, then the Dock takes the edited size.
    f.click(QStringLiteral("loadPreset_") + id);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->confirmOpen(); }));
    ScreenFixture::settle();
    f.click("confirmAccept");
    // Waits for busy first and only then for idle. Waiting for idle alone could succeed at once,
    // before the load had begun.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return gate->busy(); }, 2s));
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !gate->busy(); }, 20s));
    EXPECT_TRUE(shown(QStringLiteral("\"Deep Focus\" loaded ("))) << toasts.join(" | ").toStdString();
    EXPECT_EQ(home.read(QStringLiteral("tilesize")).value_or(QString()), "16");
    EXPECT_EQ(dock->settings().size, 16);

    // Delete: the confirmation, then the card and the file are gone.
    f.click(QStringLiteral("deletePreset_") + id);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->confirmOpen(); }));
    ScreenFixture::settle();
    f.click("confirmAccept");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return presets->presets().isEmpty(); }));
    ScreenFixture::settle();
    // The card itself stays in the scene and is only hidden when no preset is left.
    EXPECT_FALSE(f.item("presetCard")->isVisible());
    // The path was taken before the edit, and the file was seen to exist then, so its absence now
    // comes from the deletion.
    EXPECT_FALSE(QFile::exists(saved.plist()));
    EXPECT_TRUE(shown(QStringLiteral("\"Deep Focus\" deleted"))) << toasts.join(" | ").toStdString();
}

// A saved preset shows the Dock's apps in its row, the first few as icons and the rest counted, and every item
// of both sections in its edit dialog, each named as the Dock items card names it.
TEST(PresetScreensOnDock, ASavedPresetShowsItsItemsInItsRowAndInTheEditDialog)
{
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    ScreenFixture f(1400);
    PresetLibrary* presets = f.screen()->presets();
    DockItemsModel* dock = f.screen()->items();
    // The expected lists come from the Dock items model, so it must have loaded its apps before
    // they are read.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !dock->apps().isEmpty(); }));
    // Collects one text per tile in order. For an app, a spacer and another app it gives two
    // entries without spacers and three with them.
    const auto shownAs = [](const QVariantList& tiles, const char* key, bool spacers) {
        QStringList out;
        for (const QVariant& tile : tiles)
            if (spacers || !tile.toMap().value("spacer").toBool())
                out << tile.toMap().value(key).toString();
        return out;
    };
    const QStringList apps = shownAs(dock->apps(), "name", false);
    // Strictly more apps than icons: this leaves at least one for the "+" count and also makes it
    // valid to take the first kStripIcons entries below.
    ASSERT_GT(apps.size(), PresetItemsModel::kStripIcons) << "the stand-in's Dock has room for a count";

    f.click("savePresetButton");
    ScreenFixture::settle();
    test::typeText(&f.view(), QStringLiteral("Focus"));
    QTest::keyClick(&f.view(), Qt::Key_Return);
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return presets->presets().size() == 1 && !f.screen()->gate()->busy(); }, 20s));
    const QString id = presets->presets().first().id();
    ScreenFixture::settle();

    QQuickItem* row = f.item(QStringLiteral("presetRow_") + id);
    ASSERT_NE(row, nullptr);
    QQuickItem* strip = test::childNamed(row, "presetStrip");
    ASSERT_NE(strip, nullptr);
    // The strip can exist before it has anything to show, so its own flag is awaited before its
    // children are read.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return strip->property("shown").toBool(); }));
    ScreenFixture::settle();
    QAccessibleInterface* stripAccess = QAccessible::queryAccessibleInterface(strip);
    QStringList icons;
    for (int i = 0; i < stripAccess->childCount(); ++i)
        if (stripAccess->child(i)->role() == QAccessible::ListItem)
            icons << stripAccess->child(i)->text(QAccessible::Name);
    const QStringList first = apps.first(PresetItemsModel::kStripIcons);
    EXPECT_EQ(icons, first);
    // With three apps beyond the icons, the label reads "+3" and the accessible name ends in "and
    // 3 more".
    const qsizetype more = apps.size() - first.size();
    EXPECT_EQ(test::childNamed(row, "presetStripMore")->property("text").toString(), "+" + QString::number(more));
    EXPECT_EQ(stripAccess->role(), QAccessible::List);
    EXPECT_EQ(stripAccess->text(QAccessible::Name),
              QStringLiteral("Apps: %1 and %2 more").arg(first.join(", ")).arg(more));

    f.click(QStringLiteral("editPreset_") + id);
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.find("presetItems_apps") != nullptr; }));
    ScreenFixture::settle();
    // The preset's items are compared with the live Dock, which works because nothing has changed
    // the Dock since the save. The lists must agree in order as well as content, spacers included.
    for (const auto& [name, tiles] :
         {std::pair{"presetItems_apps", dock->apps()}, std::pair{"presetItems_others", dock->others()}}) {
        QQuickItem* list = f.item(name);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(list);
        EXPECT_EQ(access->role(), QAccessible::List) << name;
        QStringList listed;
        for (int i = 0; i < access->childCount(); ++i)
            if (access->child(i)->role() == QAccessible::ListItem)
                listed << access->child(i)->text(QAccessible::Name);
        EXPECT_EQ(listed, shownAs(tiles, "accessibleName", true)) << name;
    }
    f.click("editCancel");
    // The dialog counts as closed whether its items have been destroyed or only hidden; the null
    // test comes first so that the visibility is asked only of an existing item.
    ASSERT_TRUE(ScreenFixture::waitUntil(
        [&] { return f.find("presetItems_apps") == nullptr || !f.find("presetItems_apps")->isVisible(); }));
}
