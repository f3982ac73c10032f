// The presets section of the main page: label, card of rows, save button, and what busy leaves inert.
#include "app/screens/models/dialoghost.h"
#include "tests/presetscreens/presetfixture.h"
#include "tests/support/temphome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::ScreenFixture;

namespace {

QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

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
    f.state()->setPresets({});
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
    f.state()->setBusy(true);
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
    f.state()->setBusy(false);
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
    EXPECT_EQ(f.state()->presets().size(), 1) << "every question was declined";
}
