// The settings table is the only list of the sixteen settings: a wrong member, order or range in one row
// would reach every consumer at once.
#include "app/dock/dockcontroller.h"
#include "app/dock/dockkeys.h"
#include "app/dock/tweaks.h"
#include "tests/support/printers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace baylo;

namespace {

// A value of the row's type that is not its default.
QVariant otherThanDefault(const DockKey& k)
{
    const QVariant d = fieldValue(k, QString::fromLatin1(k.defaultText));
    switch (d.typeId()) {
    case QMetaType::Bool:
        return !d.toBool();
    case QMetaType::Double:
        return d.toDouble() + 7.0;
    default:
        return k.rule == ReadRule::position ? QStringLiteral("left") : QStringLiteral("suck");
    }
}

// Every position 0…n−1 exactly once.
bool coversEachOnce(std::vector<int> orders)
{
    std::sort(orders.begin(), orders.end());
    for (std::size_t i = 0; i < orders.size(); ++i)
        if (orders[i] != int(i))
            return false;
    return true;
}

} // namespace

TEST(SettingsTable, NamesAreUniqueAndRowsSitAtTheirId)
{
    ASSERT_EQ(dockKeys().size(), std::size_t(kDockSettingCount));
    std::set<std::string> keys, tweakKeys, syncTags, writerTags, labels;
    for (std::size_t i = 0; i < dockKeys().size(); ++i) {
        const DockKey& k = dockKeys()[i];
        EXPECT_EQ(int(k.id), int(i)) << k.tweakKey;
        EXPECT_TRUE(keys.insert(k.key).second) << k.key;
        EXPECT_TRUE(tweakKeys.insert(k.tweakKey).second) << k.tweakKey;
        // Each of the sixteen has tags of its own; the rest share the one export the sync reads them from.
        if (i < std::size_t(kKeyReadSettingCount)) {
            EXPECT_TRUE(syncTags.insert(k.syncTag).second) << k.syncTag;
            if (k.writerTag) {
                EXPECT_TRUE(writerTags.insert(k.writerTag).second) << k.writerTag;
            }
        } else {
            EXPECT_EQ(std::string(k.syncTag), dockKeys()[kKeyReadSettingCount].syncTag) << k.tweakKey;
            EXPECT_FALSE(syncTags.contains(k.syncTag)) << k.syncTag;
        }
        // The history names each change by it.
        EXPECT_TRUE(labels.insert(k.label).second) << k.label;
        EXPECT_GT(std::strlen(k.label), 0u) << k.tweakKey;
    }
}

// A number takes a range, a text its choices, and the default is among them: the command line refuses
// anything else before it reaches the Dock.
TEST(SettingsTable, DefaultsLieInsideTheirRangeOrChoices)
{
    for (const DockKey& k : dockKeys()) {
        const QVariant d = fieldValue(k, QString::fromLatin1(k.defaultText));
        if (k.rule == ReadRule::number) {
            EXPECT_LT(k.min, k.max) << k.tweakKey;
            EXPECT_GE(d.toDouble(), k.min) << k.tweakKey;
            EXPECT_LE(d.toDouble(), k.max) << k.tweakKey;
        } else if (d.typeId() == QMetaType::QString) {
            ASSERT_FALSE(k.choices.empty()) << k.tweakKey;
            EXPECT_TRUE(std::any_of(k.choices.begin(), k.choices.end(), [&](const SettingChoice& c) {
                return d.toString() == QLatin1String(c.value);
            })) << k.tweakKey;
        } else {
            EXPECT_TRUE(k.choices.empty()) << k.tweakKey;
        }
    }
}

TEST(SettingsTable, LoadAndEditOrdersCoverTheirSettingsOnce)
{
    std::vector<int> load, edit;
    for (const DockKey& k : dockKeys()) {
        if (k.loadOrder >= 0)
            load.push_back(k.loadOrder);
        edit.push_back(k.editOrder);
        // The mode is loaded by the fixed lines around the settings, never among them.
        EXPECT_EQ(k.loadOrder < 0, k.rule == ReadRule::mode) << k.tweakKey;
    }
    EXPECT_EQ(load.size(), std::size_t(kDockSettingCount - 1));
    EXPECT_TRUE(coversEachOnce(load));
    EXPECT_EQ(edit.size(), std::size_t(kDockSettingCount));
    EXPECT_TRUE(coversEachOnce(edit));
}

TEST(SettingsTable, MemberTypesMatchTheWrittenFlags)
{
    for (const DockKey& k : dockKeys()) {
        const QVariant d = fieldValue(k, QString::fromLatin1(k.defaultText));
        if (k.rule == ReadRule::mode) {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(k.member));
            continue;
        }
        const char* expected = d.typeId() == QMetaType::Bool      ? "-bool"
                               : d.typeId() == QMetaType::QString ? "-string"
                                                                  : nullptr;
        if (expected)
            EXPECT_STREQ(k.flag, expected) << k.tweakKey;
        else
            EXPECT_TRUE(!std::strcmp(k.flag, "-int") || !std::strcmp(k.flag, "-float")) << k.tweakKey;
        // The default, read back from the Dock's own text, is what a fresh state and preset start from.
        EXPECT_EQ(settingValue(DockSettings{}, k), d) << k.tweakKey;
        EXPECT_EQ(tweakSetting(TweakValues{}, k), d) << k.tweakKey;
    }
}

// A row whose member points at a neighbour's would still compile; this finds it.
TEST(SettingsTable, EveryRowReachesOnlyItsOwnField)
{
    for (const DockKey& k : dockKeys()) {
        if (k.rule == ReadRule::mode)
            continue;
        OperationGate gate;
        DockController dock(gate);
        const DockController fresh(gate);
        QSignalSpy changed(&dock, &DockController::settingChanged);
        const QVariant value = otherThanDefault(k);
        dock.setSetting(k, value);
        ASSERT_EQ(changed.count(), 1) << k.tweakKey;
        EXPECT_EQ(changed.at(0).at(0).value<DockSetting>(), k.id) << k.tweakKey;
        EXPECT_EQ(dock.setting(k), value) << k.tweakKey;
        for (const DockKey& other : dockKeys()) {
            if (&other != &k) {
                EXPECT_EQ(dock.setting(other), fresh.setting(other)) << k.tweakKey << " moved " << other.tweakKey;
            }
        }
        // The same value again changes nothing, so bindings never loop.
        dock.setSetting(k, value);
        EXPECT_EQ(changed.count(), 1) << k.tweakKey;

        // Through a preset and back: snapshot, read, and the edit dialog's result.
        const TweakValues read = readTweaks(dock.snapshotTweaks(), WrongKind::Fail);
        EXPECT_EQ(tweakSetting(read, k), value) << k.tweakKey;
        TweakValues expected;
        setTweakSetting(expected, k, value);
        EXPECT_EQ(read, expected) << k.tweakKey;
    }
}
