// The "Dock items" card through the real QML, against the Dock stand-in: each change checked in the Dock's
// own domain and in the history.
#include "app/dock/itemeditor.h"
#include "app/runner/log.h"
#include "tests/screens/screenfixture.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/scripteddialogs.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScriptedFileDialogs;
using namespace std::chrono_literals;
using baylo::test::ScreenFixture;

namespace {

// Two views of the same items are compared here: what the Dock's exported domain says and what the
// card's model says. A test acts through the screen fixture, waits in changed() until both views
// agree, then checks names, history labels and the number of imports.
class Items : public ::testing::Test {
protected:
    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScopedWindow window;
    ScreenFixture f;

    DockItemsModel* model() { return f.screen()->items(); }
    OperationGate* gate() { return f.screen()->gate(); }

    // The names of a section as the Dock's domain holds them now.
    QStringList dockNames(ItemSection section)
    {
        // The export is read and parsed again on each call, so a result is a snapshot; a test that
        // needs the state before a change must keep it in a variable.
        QStringList names;
        for (const DockItem& i : itemsOfExport(home.exported()).items(section))
            names.append(i.name());
        return names;
    }
    // The names of a section as the card shows it.
    QStringList shownNames(ItemSection section)
    {
        QStringList names;
        for (const QVariant& tile : section == ItemSection::apps ? model()->apps() : model()->others())
            names.append(tile.toMap().value("name").toString());
        return names;
    }
    // The tile of the item called `name`, by the place the card shows it at.
    QQuickItem* tile(const QString& name)
    {
        // Apps are searched first and indexOf returns the first match, so a name present twice
        // gives the earliest tile, apps before others. Object names count from 1: index 0 of the
        // apps is tile_apps_1.
        for (const ItemSection s : {ItemSection::apps, ItemSection::others}) {
            const qsizetype i = shownNames(s).indexOf(name);
            if (i >= 0)
                return f.item(QString("tile_%1_%2").arg(sectionWord(s)).arg(i + 1));
        }
        // The failure is recorded without ending the test, and callers use the returned pointer
        // straight away, so the name must already be on the card when this is called.
        ADD_FAILURE() << "no tile for " << name.toStdString();
        return nullptr;
    }
    // The button's name carries the tile's present position, as tile_apps_2 gives remove_apps_2.
    // It goes stale once tiles shift, so work it out right before the click.
    QString removeButton(const QString& name) { return tile(name)->objectName().replace("tile_", "remove_"); }
    QStringList historyLabels()
    {
        QStringList labels;
        // The newest entry comes first, which is why tests read the latest change at index 0.
        for (const QVariant& entry : f.screen()->history()->items())
            labels.append(entry.toMap().value("label").toString());
        return labels;
    }
    // Waits for the change's toast, then for the read of the Dock that follows it.
    bool changed(const QString& toast)
    {
        // The toast must match exactly, and one still showing the same text would satisfy this
        // wait at once, so successive changes in a test need different toasts.
        return ScreenFixture::waitUntil([&] { return f.screen()->toasts()->message() == toast; }, 20s) &&
               ScreenFixture::waitUntil([&] {
                   // The toast alone does not prove the card has caught up. The busy check stands
                   // first so that the domain is exported only when the gate is free, and then the
                   // order of names must match in both sections.
                   return !gate()->busy() && dockNames(ItemSection::apps) == shownNames(ItemSection::apps) &&
                          dockNames(ItemSection::others) == shownNames(ItemSection::others);
               });
    }
};

} // namespace

TEST_F(Items, TheCardShowsBothSectionsOfTheDock)
{
    // The model may still be empty when the test begins, and two empty lists would compare as
    // equal, so wait for a first app.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !model()->apps().isEmpty(); }));
    EXPECT_EQ(shownNames(ItemSection::apps), dockNames(ItemSection::apps));
    EXPECT_EQ(shownNames(ItemSection::others), dockNames(ItemSection::others));
    EXPECT_FALSE(shownNames(ItemSection::others).isEmpty());
    QAccessibleInterface* mailTile = QAccessible::queryAccessibleInterface(tile("Mail"));
    ASSERT_NE(mailTile, nullptr);
    EXPECT_EQ(mailTile->role(), QAccessible::ListItem);
    EXPECT_EQ(mailTile->text(QAccessible::Name), "Mail, app");
    // shownNames() walks the same list in the same order, so the index of a name there is also the
    // index of its entry in the model.
    const QVariantMap mail = model()->apps()[shownNames(ItemSection::apps).indexOf("Mail")].toMap();
    EXPECT_EQ(mail.value("accessibleName"), "Mail, app");
    EXPECT_EQ(mail.value("letter"), "M");
}

TEST_F(Items, RemovedByItsButtonAndByDeleteWithUndoOffered)
{
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shownNames(ItemSection::apps).contains("Mail"); }));
    f.click(removeButton("Mail"));
    ASSERT_TRUE(changed("Mail removed"));
    EXPECT_FALSE(dockNames(ItemSection::apps).contains("Mail"));
    EXPECT_EQ(f.screen()->toasts()->action(), "Undo");

    // Looked up after Mail has gone, because that removal may have shifted Maps to another
    // position. The Delete key reaches whichever tile holds the focus.
    tile("Maps")->forceActiveFocus(Qt::TabFocusReason);
    // Taken before the removal. With Maps at index 2, its tile is tile_apps_3; once it leaves, the
    // next tile becomes tile_apps_3, which is mapsAt + 1.
    const int mapsAt = int(shownNames(ItemSection::apps).indexOf("Maps"));
    QTest::keyClick(&f.view(), Qt::Key_Delete);
    ASSERT_TRUE(changed("Maps removed"));
    EXPECT_FALSE(dockNames(ItemSection::apps).contains("Maps"));
    EXPECT_EQ(historyLabels().mid(0, 2), (QStringList{"Remove Maps", "Remove Mail"}));
    EXPECT_EQ(ScreenFixture::commands("it-imp").size(), 2);
    // The focus stays in the row: on the tile that took the removed one's place.
    EXPECT_TRUE(ScreenFixture::waitUntil([&] {
        return f.view().activeFocusItem() &&
               f.view().activeFocusItem()->objectName() == QString("tile_apps_%1").arg(mapsAt + 1);
    }));

    // The toast's Undo brings Maps back.
    f.screen()->actions()->triggerToastAction();
    // The Dock is waited for first, with the longer limit, because the undo has to be written
    // there; the card follows with its own read.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return dockNames(ItemSection::apps).contains("Maps"); }, 20s));
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return shownNames(ItemSection::apps).contains("Maps"); }));
}

// Ctrl+arrows show every step at once and write once, after the moves rest: one import, one history entry.
TEST_F(Items, KeyboardMovesWriteOnceAfterTheyRest)
{
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shownNames(ItemSection::apps).contains("Safari"); }));
    const QStringList before = dockNames(ItemSection::apps);
    const int from = int(before.indexOf("Safari"));
    tile("Safari")->forceActiveFocus(Qt::TabFocusReason);
    // Three steps right and one left make a net move of two. From index 1 the tile goes to 2, 3, 4
    // and back to 3, so it ends as tile_apps_4, or from + 3 counted from 1.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&f.view(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&f.view(), Qt::Key_Left, Qt::ControlModifier);
    // Checked with no wait in between: the model has to show the new order as soon as the key
    // events are handled, while the Dock still holds the old one.
    EXPECT_EQ(shownNames(ItemSection::apps).indexOf("Safari"), from + 2) << "shown at once";
    EXPECT_TRUE(model()->moving());
    EXPECT_TRUE(ScreenFixture::commands("it-imp").isEmpty()) << "nothing written while the keys move it";
    EXPECT_TRUE(ScreenFixture::waitUntil([&] {
        return f.view().activeFocusItem() &&
               f.view().activeFocusItem()->objectName() == QString("tile_apps_%1").arg(from + 3);
    })) << "the focus moves with it";

    const QString label = QString("Move Safari to apps %1").arg(from + 3);
    ASSERT_TRUE(changed(QString("Safari moved to apps %1").arg(from + 3)));
    QStringList expected = before;
    // QStringList::move takes the index the item ends at, so no correction is needed for the gap
    // it leaves: A, Safari, B, C with from 1 becomes A, B, C, Safari.
    expected.move(from, from + 2);
    EXPECT_EQ(dockNames(ItemSection::apps), expected);
    EXPECT_EQ(ScreenFixture::commands("it-imp").size(), 1);
    EXPECT_EQ(historyLabels().value(0), label);
    // A count over the whole history, so an entry written for each step would be caught even if
    // the newest label were right.
    EXPECT_EQ(historyLabels().count(label), 1);

    // Past the last app, the next step crosses the divider.
    tile("Safari")->forceActiveFocus(Qt::TabFocusReason);
    // Safari now sits at from + 2. With six apps and from 1 it is at index 3: two steps reach the
    // last index, 5, and the third crosses the divider, which is 6 - 1 - 2 = 3 steps.
    for (int i = 0; i < expected.size() - from - 2; ++i)
        QTest::keyClick(&f.view(), Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(changed("Safari moved to others 1"));
    EXPECT_EQ(dockNames(ItemSection::others).value(0), "Safari");
    // The count covers the whole test: one import for the first run of keys and one for this
    // second run, however many steps it took.
    EXPECT_EQ(ScreenFixture::commands("it-imp").size(), 2);
}

TEST_F(Items, ADragMovesATileAcrossTheDivider)
{
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shownNames(ItemSection::others).contains("Downloads"); }));
    QQuickItem* mail = tile("Mail");
    QQuickItem* downloads = tile("Downloads");
    // The position after Downloads, counted from 1: at index 0 Downloads is position 1 and Mail
    // should land at 2. Mail comes from the other section, so nothing in this one shifts down to
    // fill a gap.
    const int after = int(dockNames(ItemSection::others).indexOf("Downloads")) + 2;
    // Four pixels inside the right edge aims at the gap after Downloads; a point near the left
    // edge would aim at the gap before it.
    const QPoint to = f.at(downloads, {downloads->width() - 4, downloads->height() / 2});
    f.drag(f.at(mail), to, 8,
           [&] { EXPECT_TRUE(ScreenFixture::commands("it-imp").isEmpty()) << "nothing is written while it moves"; });
    ASSERT_TRUE(changed(QString("Mail moved to others %1").arg(after)));
    EXPECT_EQ(dockNames(ItemSection::others).value(after - 1), "Mail");
    EXPECT_FALSE(dockNames(ItemSection::apps).contains("Mail"));
    EXPECT_EQ(ScreenFixture::commands("it-imp").size(), 1);
    EXPECT_EQ(historyLabels().value(0), QString("Move Mail to others %1").arg(after));
    EXPECT_EQ(window->drags, 0) << "the tile takes its drag; the window stays";
}

TEST_F(Items, EachKindOfSpacerIsAddedFromTheMenu)
{
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !model()->apps().isEmpty(); }));
    // Each row holds the menu entry's object name, the kind's word, the name used in the history
    // and for accessibility, and the toast. The toasts differ, so changed() cannot take the
    // previous row's toast for the new one.
    const struct {
        const char* choice;
        const char* kind;
        const char* name;
        const char* toast;
    } cases[] = {
        {"addSpacer_regular", "spacer", "spacer", "Spacer added"},
        {"addSpacer_small", "small-spacer", "small spacer", "Small spacer added"},
        {"addSpacer_flex", "flex-spacer", "flexible spacer", "Flexible spacer added"},
    };
    for (const auto& c : cases) {
        f.click("addSpacerButton");
        // The entry may not exist until the menu opens, so it is looked for first and clicked only
        // once visible.
        ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.find(c.choice) && f.find(c.choice)->isVisible(); }));
        f.click(c.choice);
        ASSERT_TRUE(changed(c.toast)) << c.choice;
        const QList<DockItem> apps = itemsOfExport(home.exported()).items(ItemSection::apps);
        ASSERT_FALSE(apps.isEmpty());
        // A new spacer goes to the end of the apps, so the last item is the one just added.
        EXPECT_EQ(kindWord(apps.last().kind), c.kind);
        EXPECT_EQ(historyLabels().value(0), QString("Add ") + c.name);
        EXPECT_EQ(model()->apps().last().toMap().value("accessibleName"), c.name);
    }
    // A flexible spacer is drawn wider than a regular one, a small one narrower.
    const int n = int(model()->apps().size());
    const double regular = f.item(QString("tile_apps_%1").arg(n - 2))->width();
    EXPECT_LT(f.item(QString("tile_apps_%1").arg(n - 1))->width(), regular);
    EXPECT_GT(f.item(QString("tile_apps_%1").arg(n))->width(), regular);
}

TEST_F(Items, AnAppChosenInTheFileDialogIsAdded)
{
    // The test keeps its own share of the dialogs after handing them over, so it can set the next
    // answers and see what was asked.
    auto files = std::make_shared<ScriptedFileDialogs>();
    engine::Services::instance().setFileDialogs(files);
    QTemporaryDir apps;
    const QString app = apps.filePath("Sketch Pad.app");
    ASSERT_TRUE(QDir().mkpath(app + "/Contents"));
    QFile info(app + "/Contents/Info.plist");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The plist gives only the bundle identifier, so the name "Sketch Pad" expected below has to
    // come from the bundle folder's own name.
    info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>com.example.sketchpad</string></dict></plist>\n");
    // Closing flushes the buffered text to disk, so the plist is complete before the app is
    // chosen.
    info.close();
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return !model()->apps().isEmpty(); }));

    // Cancelled, then a folder that is no app: nothing changes.
    files->answers = {std::nullopt, apps.path()};
    f.click("addAppButton");
    // A cancelled dialog shows no toast, so the number of dialogs asked is the sign that the first
    // answer was used before the second click.
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return files->asked.size() == 1; }));
    f.click("addAppButton");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return f.screen()->toasts()->error(); }));
    EXPECT_TRUE(f.screen()->toasts()->message().endsWith("is not an app"))
        << f.screen()->toasts()->message().toStdString();
    EXPECT_TRUE(files->asked.first().folder) << "an app is a folder here";

    files->answers = {app};
    f.click("addAppButton");
    ASSERT_TRUE(changed("Sketch Pad added"));
    const QList<DockItem> inDock = itemsOfExport(home.exported()).items(ItemSection::apps);
    ASSERT_FALSE(inDock.isEmpty());
    EXPECT_EQ(inDock.last().name(), "Sketch Pad");
    EXPECT_EQ(inDock.last().bundleId, "com.example.sketchpad");
    EXPECT_EQ(historyLabels().value(0), "Add Sketch Pad");
    // A single import for three clicks: the cancelled dialog and the refused folder wrote nothing.
    EXPECT_EQ(ScreenFixture::commands("it-imp").size(), 1);
    // The services object is shared by the whole process and outlives this test, so the scripted
    // dialogs are taken out again.
    engine::Services::instance().setFileDialogs(nullptr);
}

TEST_F(Items, AFoldersOptionsChangeFromItsPopover)
{
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shownNames(ItemSection::others).contains("Downloads"); }));
    f.click(tile("Downloads")->objectName());
    ASSERT_TRUE(
        ScreenFixture::waitUntil([&] { return f.find("folderView_grid") && f.find("folderView_grid")->isVisible(); }));
    f.click("folderView_grid");
    // changed() would not help here: it needs the full toast text, and it compares names, which a
    // folder's view does not alter.
    ASSERT_TRUE(ScreenFixture::waitUntil(
        [&] { return f.screen()->toasts()->message().startsWith("Downloads shows as grid"); }, 20s));
    const DockItem downloads = itemsOfExport(home.exported()).find("Downloads");
    // The folder options are optional, so their presence is asserted before they are read.
    ASSERT_TRUE(downloads.folder.has_value());
    EXPECT_EQ(downloads.folder->view, FolderView::grid);
    EXPECT_TRUE(historyLabels().value(0).startsWith("Show Downloads as grid"));
}

// While another Baylo changes the Dock, nothing on the card starts a change; it reads the Dock once that ends.
TEST_F(Items, NothingStartsWhileTheGateIsBusy)
{
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shownNames(ItemSection::apps).contains("Mail"); }));
    gate()->setOutsideOperation(true);
    // Gives the card time to take up the busy state before the input arrives.
    ScreenFixture::settle(100ms);
    // From here on, the card's ways to start a change are tried in turn: remove button, move key,
    // Delete key, spacer menu and drag.
    f.click(removeButton("Mail"));
    tile("Safari")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&f.view(), Qt::Key_Delete);
    f.click("addSpacerButton");
    f.drag(f.at(tile("Mail")), f.at(tile("Downloads")), 6);
    // That nothing happens gives no signal to wait for, so the test lets time pass before
    // checking.
    ScreenFixture::settle();
    EXPECT_FALSE(model()->moving());
    // Passes whether the menu entry was never created or exists but is hidden.
    EXPECT_FALSE(f.find("addSpacer_small") && f.find("addSpacer_small")->isVisible());
    EXPECT_TRUE(ScreenFixture::commands("it-exp").isEmpty());

    // Another Baylo removed Mail meanwhile: the card shows it once that ends.
    AppCore other;
    // The change is made through a separate core on the same Dock while this screen's gate still
    // counts as busy, and its result is awaited, so Mail is gone before the gate is freed.
    EXPECT_EQ(test::await(other.items().change("remove Mail", removeItem({"Mail", 0, {}})), 30s).message,
              "Mail removed");
    // No click or key follows, so Mail can leave the card only through the read that the end of
    // the outside operation sets off.
    gate()->setOutsideOperation(false);
    EXPECT_TRUE(ScreenFixture::waitUntil([&] { return !shownNames(ItemSection::apps).contains("Mail"); }));
}

// A screen reader's actions do what the pointer does: a tile's Increase and Decrease move it, its remove
// button's Press removes it.
TEST_F(Items, AccessibleActionsMoveAndRemove)
{
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return shownNames(ItemSection::apps).contains("Safari"); }));
    const auto perform = [](QQuickItem* item, const QString& action) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        // Inside a lambda an ASSERT leaves only the lambda, so the test goes on after a failure
        // here; what it prevents is calling an action through a null interface.
        ASSERT_TRUE(a && a->actionInterface() && a->actionInterface()->actionNames().contains(action))
            << item->objectName().toStdString() << " offers no " << action.toStdString();
        a->actionInterface()->doAction(action);
    };
    const int from = int(shownNames(ItemSection::apps).indexOf("Safari"));
    // The tile is looked up again for each action because its position, and with it its object
    // name, changes with every step.
    perform(tile("Safari"), QAccessibleActionInterface::increaseAction());
    perform(tile("Safari"), QAccessibleActionInterface::increaseAction());
    perform(tile("Safari"), QAccessibleActionInterface::decreaseAction());
    // Two steps up and one down make a net move of one. From index 1 Safari ends at index 2, which
    // is position 3, or from + 2; the steps are gathered into one change with one toast.
    ASSERT_TRUE(changed(QString("Safari moved to apps %1").arg(from + 2)));
    EXPECT_EQ(dockNames(ItemSection::apps).indexOf("Safari"), from + 1);

    perform(f.item(removeButton("Mail")), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(changed("Mail removed"));
    EXPECT_FALSE(dockNames(ItemSection::apps).contains("Mail"));
    EXPECT_EQ(historyLabels().mid(0, 2), (QStringList{"Remove Mail", QString("Move Safari to apps %1").arg(from + 2)}));
}
