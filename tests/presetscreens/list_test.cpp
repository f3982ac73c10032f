// The presets section of the main page: label, card of rows, save button, and what busy leaves inert.
#include "app/screens/models/dialoghost.h"
#include "app/screens/presets/presetview.h"
#include "tests/presetscreens/presetfixture.h"
#include "tests/support/temphome.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScreenFixture;

namespace {

QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// `count` presets, newest first, with ids 1000000000000 + count - 1 down to 1000000000000.
QList<Preset> manyPresets(int count)
{
    QList<Preset> presets;
    for (int i = count - 1; i >= 0; --i)
        presets.append(test::samplePreset(
            QString::number(1000000000000LL + i), QStringLiteral("Desk %1").arg(i),
            QStringLiteral("2024-07-03T09:05:07.%1").arg(i % 1000, 3, 10, QLatin1Char('0')), i % 30));
    return presets;
}

QString rowId(int i) { return QString::number(1000000000000LL + i); }

// The preset rows that exist in the window, built or not yet destroyed.
int rowsBuilt(ScreenFixture& f)
{
    int rows = 0;
    for (QQuickItem* item : f.allItems())
        rows += item->objectName().startsWith(QLatin1String("presetRow_")) ? 1 : 0;
    return rows;
}

// Whether the item is wholly inside the preset list's visible part.
bool inListView(ScreenFixture& f, QQuickItem* item)
{
    return item && sceneRect(f.item("presetList")).contains(sceneRect(item));
}

void wheel(ScreenFixture& f, QPoint at, int pixels)
{
    QWheelEvent event(at, f.view().mapToGlobal(at), QPoint(0, pixels), QPoint(0, pixels * 2), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&f.view(), &event);
}

} // namespace

TEST(PresetList, WithoutPresetsTheLabelIsFollowedByTheSaveButton)
{
    test::TempHome home;
    ScreenFixture f;
    ASSERT_TRUE(test::presetsShown(f, 0));

    QQuickItem* label = f.item("presetsLabel");
    QQuickItem* card = f.item("presetCard");
    QQuickItem* save = f.item("savePresetButton");
    EXPECT_EQ(label->property("text").toString(), "Presets");
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(save->isVisible());
    EXPECT_DOUBLE_EQ(sceneRect(save).top(), sceneRect(label).bottom() + 8)
        << "nothing between the label and the button";
    EXPECT_EQ(f.item("saveButtonText")->property("text").toString(), "Save Current Dock as Preset");
}

TEST(PresetList, RowsShowNameAppsAndDateInListOrderWithHairLinesBetween)
{
    test::TempHome home;
    test::writeIndex({test::samplePreset("1720000000000", "Work", "2024-07-03T09:05:07.123456", 12),
                      test::samplePreset("1710000000000", "Empty", "2024-03-09T17:45:00.000", 0),
                      test::samplePreset("1700000000000", "Odd", "(no date)", 3)});
    ScreenFixture f;
    ASSERT_TRUE(test::presetsShown(f, 3));

    QQuickItem* card = f.item("presetCard");
    EXPECT_TRUE(card->isVisible());
    const struct {
        const char* id;
        const char* name;
        const char* subtitle;
    } rows[] = {{"1720000000000", "Work", "12 apps  ·  3/7/2024  09:05"},
                {"1710000000000", "Empty", "0 apps  ·  9/3/2024  17:45"},
                {"1700000000000", "Odd", "3 apps  ·  (no date)"}};
    double lastTop = -1;
    for (const auto& r : rows) {
        QQuickItem* row = f.item(QStringLiteral("presetRow_") + QString::fromLatin1(r.id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(test::childNamed(row, "presetName")->property("text").toString(), QString::fromUtf8(r.name));
        EXPECT_EQ(test::childNamed(row, "presetSubtitle")->property("text").toString(), QString::fromUtf8(r.subtitle));
        EXPECT_GT(sceneRect(row).top(), lastTop) << "list order";
        lastTop = sceneRect(row).top();
    }
    int separators = 0;
    for (QQuickItem* item : f.allItems())
        separators += item->objectName() == "presetSeparator" && item->isVisible() ? 1 : 0;
    EXPECT_EQ(separators, 2);
    EXPECT_LT(sceneRect(card).bottom(), sceneRect(f.item("savePresetButton")).top());

    // The last preset gone, the card goes with it.
    f.screen()->presets()->setPresets({});
    ScreenFixture::settle();
    EXPECT_FALSE(card->isVisible());
}

TEST(PresetList, BusyLeavesLoadEditDeleteAndSaveInertAndUnchanged)
{
    test::TempHome home;
    test::writeIndex({test::samplePreset("1720000000000", "Work", "2024-07-03T09:05:07.123", 12)});
    ScreenFixture f;
    ASSERT_TRUE(test::presetsShown(f, 1));
    DialogHost* host = f.screen()->dialogs();
    QSignalSpy names(host, &DialogHost::nameRequested);
    QSignalSpy edits(host, &DialogHost::editPresetRequested);
    QSignalSpy confirms(host, &DialogHost::confirmChanged);

    QQuickItem* pill = f.item("loadPreset_1720000000000");
    const QColor pillBefore = pill->property("color").value<QColor>();
    const qreal saveOpacity = f.item("savePresetButton")->opacity();
    f.screen()->gate()->setOutsideOperation(true);
    ScreenFixture::settle();
    EXPECT_EQ(pill->property("color").value<QColor>(), pillBefore) << "no busy look";
    EXPECT_EQ(f.item("savePresetButton")->opacity(), saveOpacity);

    for (const char* name :
         {"loadPreset_1720000000000", "editPreset_1720000000000", "deletePreset_1720000000000", "savePresetButton"})
        f.click(QString::fromLatin1(name));
    ScreenFixture::settle();
    EXPECT_EQ(names.count(), 0);
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(confirms.count(), 0);
    EXPECT_FALSE(host->confirmOpen());

    // Idle again, each one starts its operation: delete and load ask first, edit opens its dialog.
    f.screen()->gate()->setOutsideOperation(false);
    ScreenFixture::settle();
    f.click("deletePreset_1720000000000");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->confirmOpen(); }));
    EXPECT_EQ(host->confirmLabel(), "Delete");
    host->answerConfirm(false);
    f.click("loadPreset_1720000000000");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->confirmOpen(); }));
    EXPECT_EQ(host->confirmLabel(), "Load");
    host->answerConfirm(false);
    f.click("editPreset_1720000000000");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return edits.count() == 1; }));
    ScreenFixture::settle();
    f.click("editCancel");
    f.click("savePresetButton");
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return names.count() == 1; }));
    ScreenFixture::settle();
    f.click("nameCancel");
    ScreenFixture::settle();
    EXPECT_EQ(f.screen()->presets()->presets().size(), 1) << "every question was declined";
}

// Past a few presets the card stops growing: it is as tall as PresetView::kRowsShown rows, whatever the
// count, and below that as tall as its rows.
TEST(PresetList, TheCardGrowsWithItsRowsUpToAFixedNumber)
{
    test::TempHome home;
    test::writeIndex(manyPresets(3));
    ScreenFixture f;
    ASSERT_TRUE(test::presetsShown(f, 3));
    const double rowHeight = f.item("presetRow_" + rowId(0))->height();
    ASSERT_GT(rowHeight, 30);
    EXPECT_DOUBLE_EQ(f.item("presetCard")->height(), 3 * rowHeight);

    for (const int count : {PresetView::kRowsShown, PresetView::kRowsShown + 1, 400}) {
        f.screen()->presets()->setPresets(manyPresets(count));
        ScreenFixture::settle();
        EXPECT_DOUBLE_EQ(f.item("presetCard")->height(), PresetView::kRowsShown * rowHeight) << count << " presets";
        EXPECT_LT(sceneRect(f.item("presetCard")).bottom(), sceneRect(f.item("savePresetButton")).top());
    }
}

// A thousand presets build only the rows in view (and a few beyond), and Tab still walks every one of
// them in list order, each scrolled into view as it takes the focus, from the Import link to the save
// button; Shift+Tab from the save button enters at the last row.
TEST(PresetList, AThousandPresetsBuildOnlyTheRowsInViewAndTabReachesEachOne)
{
    constexpr int count = 1000;
    test::TempHome home;
    test::writeIndex(manyPresets(count));
    ScreenFixture f;
    ASSERT_TRUE(test::presetsShown(f, count));
    EXPECT_GE(rowsBuilt(f), PresetView::kRowsShown);
    EXPECT_LE(rowsBuilt(f), 3 * PresetView::kRowsShown);
    EXPECT_TRUE(inListView(f, f.item("presetRow_" + rowId(count - 1))));

    f.item("importPresetButton")->forceActiveFocus(Qt::TabFocusReason);
    for (int i = count - 1; i >= 0; --i) {
        for (const char* control : {"loadPreset_", "exportPreset_", "editPreset_", "deletePreset_"}) {
            QTest::keyClick(&f.view(), Qt::Key_Tab);
            QQuickItem* focused = f.view().activeFocusItem();
            ASSERT_NE(focused, nullptr);
            ASSERT_EQ(focused->objectName(), control + rowId(i));
            ASSERT_TRUE(inListView(f, focused)) << "focused out of sight: " << control << i;
        }
        if (i % 100 == 0) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_LE(rowsBuilt(f), 3 * PresetView::kRowsShown) << "rows left behind at row " << count - i;
        }
    }
    QTest::keyClick(&f.view(), Qt::Key_Tab);
    EXPECT_EQ(f.view().activeFocusItem(), f.item("savePresetButton"));

    // Back in: the last row, then its controls backwards, then the row above.
    QTest::keyClick(&f.view(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(f.view().activeFocusItem(), f.item("deletePreset_" + rowId(0)));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&f.view(), Qt::Key_Backtab);
    EXPECT_EQ(f.view().activeFocusItem(), f.item("loadPreset_" + rowId(0)));
    QTest::keyClick(&f.view(), Qt::Key_Backtab);
    EXPECT_EQ(f.view().activeFocusItem(), f.item("deletePreset_" + rowId(1)));
    EXPECT_TRUE(inListView(f, f.view().activeFocusItem()));

    // From the top of the list Shift+Tab leaves for the Import link, wherever the list was scrolled.
    f.item("importPresetButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.view(), Qt::Key_Tab);
    EXPECT_EQ(f.view().activeFocusItem(), f.item("loadPreset_" + rowId(count - 1)));
    QTest::keyClick(&f.view(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(f.view().activeFocusItem(), f.item("importPresetButton"));
}

// The wheel over the list scrolls the list until its end, then the page; a far row so reached is a
// whole row that the accessibility tree offers and whose Load button acts.
TEST(PresetList, TheWheelScrollsTheListThenThePageAndAFarRowActs)
{
    test::TempHome home;
    test::writeIndex(manyPresets(1000));
    ScreenFixture f(700);
    ASSERT_TRUE(test::presetsShown(f, 1000));
    QQuickItem* page = f.item("mainFlick");
    QQuickItem* list = f.item("presetList");
    // The list in full view first: the page scrolls to it.
    page->setProperty("contentY", sceneRect(f.item("presetCard")).top() - 60);
    ScreenFixture::settle();
    const double pageY = page->property("contentY").toDouble();
    const QPoint overList = f.at(list);

    wheel(f, overList, -120);
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble() - list->property("originY").toDouble(), 120);
    EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), pageY) << "the page stays while the list moves";

    wheel(f, overList, -1000000);
    ScreenFixture::settle();
    QQuickItem* last = f.find("presetRow_" + rowId(0));
    ASSERT_NE(last, nullptr) << "the last row is built once scrolled to";
    EXPECT_TRUE(inListView(f, last));
    EXPECT_LE(rowsBuilt(f), 3 * PresetView::kRowsShown);
    EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), pageY);

    // At the list's end the wheel moves the page on.
    wheel(f, overList, -120);
    EXPECT_GT(page->property("contentY").toDouble(), pageY);

    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(last);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), "Desk 0");
    QAccessibleInterface* load = QAccessible::queryAccessibleInterface(f.item("loadPreset_" + rowId(0)));
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->text(QAccessible::Name), "Load Desk 0");
    ASSERT_NE(load->actionInterface(), nullptr);
    load->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    DialogHost* host = f.screen()->dialogs();
    ASSERT_TRUE(ScreenFixture::waitUntil([&] { return host->confirmOpen(); }));
    EXPECT_EQ(host->confirmLabel(), "Load");
    host->answerConfirm(false);
}
