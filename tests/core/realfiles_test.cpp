// Dock domains shaped like the ones real Macs hold (binary and XML, integer and real sizes, 4-byte reals,
// every spacer kind, bookmarks, labels beyond ASCII, folders with their view options, an old macOS that
// set no setting), through status, Minimal and back, a preset saved, reset and loaded, and undo: every
// tile comes back byte for byte and every setting reads as the Dock holds it.
#include "app/core/appcore.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/printers.h"
#include "tests/support/scripteddialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace baylo;
using baylo::test::await;

namespace {

struct RealFile {
    const char* name;
    int apps;                               // tiles in persistent-apps
    int tiles;                              // in both sections
    std::function<void(DockSettings&)> set; // how its settings differ from the Dock's defaults
    std::vector<QByteArray> held;           // what its tiles must carry through, as the export spells it
};

const RealFile kFiles[] = {
    {"sonoma-binary.plist",
     6,
     8,
     [](DockSettings& s) {
         s.autohideOn = true;
         s.ahDelay = 0.05; // a 4-byte real
         s.ahSpeed = 0.25;
         s.magSize = 96;
         s.magnification = true;
         s.effect = "scale";
         s.pos = "left";
         s.showRecents = false;
         s.size = 52;
     },
     {"<string>spacer-tile</string>", "<string>small-spacer-tile</string>", "<string>flex-spacer-tile</string>",
      "<string>Café Crème</string>", "<string>日本語エディタ</string>", "<string>Überweisungen</string>",
      "<key>book</key>", "<key>showas</key>"}},
    {"ventura-xml.plist",
     6,
     7,
     [](DockSettings& s) {
         s.groupWindows = true;
         s.magSize = 80.5;
         s.magnification = true;
         s.pos = "right";
         s.size = 57.5; // a real size
     },
     {"<string>Notes Ω</string>", "<string>Photo Booth 📷</string>", "<string>Projekte ÄÖ</string>",
      "Ym9vawAAAABtYXJrAAAAADgAAABQaG90byBCb290aCDw", "<string>flex-spacer-tile</string>", "<key>arrangement</key>"}},
    {"old-macos.plist", 2, 3, [](DockSettings&) {}, {"<string>iTunes</string>", "<key>displayas</key>"}},
};

class RealFiles : public ::testing::TestWithParam<RealFile> {
protected:
    RealFiles() { core.setDialogs(&dialogs); }

    // Reads the Dock afresh, as `baylo status` does.
    [[nodiscard]] DockSettings status()
    {
        OperationGate otherGate;
        DockController fresh(otherGate);
        await(fresh.sync());
        return fresh.settings();
    }

    test::DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    AppCore core;
    DockController& dock = core.dock();
};

} // namespace

TEST_P(RealFiles, EveryTileComesBackAndEverySettingReadsRight)
{
    const RealFile& file = GetParam();
    const QString path = QStringLiteral(BAYLO_FIXTURES "/dock/") + file.name;
    // In as a Mac would have it: imported behind a stopped Dock, which then starts on it.
    const qint64 before = home.waitForDock();
    ASSERT_TRUE(test::bash("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock); defaults import com.apple.dock " + path +
                           "; s=$?; kill -9 $(pgrep -x -u \"$(id -u)\" Dock); exit $s")
                    .ok());
    ASSERT_NE(home.waitForNewDock(before), 0);
    const QByteArray tiles = home.tiles();
    for (const QByteArray& part : file.held)
        EXPECT_TRUE(tiles.contains(part)) << part.toStdString() << " is not in\n" << tiles.toStdString();
    DockSettings expected;
    file.set(expected);

    await(dock.sync());
    EXPECT_EQ(dock.settings(), expected);
    EXPECT_EQ(dock.appCount(), file.apps);
    EXPECT_EQ(dock.mode(), Mode::normal);

    ASSERT_TRUE(await(dock.switchToMinimal()).ok());
    const Outcome normal = await(dock.switchToNormal());
    ASSERT_TRUE(normal.ok()) << normal.message.toStdString();
    EXPECT_EQ(home.tiles(), tiles) << "Minimal and back";
    EXPECT_EQ(dock.settings(), expected);
    EXPECT_EQ(status(), expected);

    dialogs.names = {QStringLiteral("Real")};
    const Outcome saved = await(core.presets().save());
    EXPECT_EQ(saved.message, QStringLiteral("\"Real\" saved — %1 apps").arg(file.tiles));
    dialogs.confirmAnswers = {true};
    ASSERT_TRUE(await(dock.factoryReset()).ok());
    const QByteArray factory = home.tiles();
    ASSERT_NE(factory, tiles);
    dialogs.confirmAnswers = {true};
    const Outcome loaded = await(core.presets().load(core.presets().presets().first()));
    ASSERT_TRUE(loaded.ok()) << loaded.message.toStdString();
    EXPECT_EQ(home.tiles(), tiles) << "saved, reset and loaded";
    // A preset keeps sizes whole, as the sliders show them; everything else as it was.
    DockSettings asLoaded = expected;
    asLoaded.size = std::round(expected.size);
    asLoaded.magSize = std::round(expected.magSize);
    EXPECT_EQ(dock.settings(), asLoaded);
    EXPECT_EQ(status(), asLoaded);

    ASSERT_TRUE(await(core.history().undo()).ok());
    EXPECT_EQ(home.tiles(), factory) << "the load undone";
    ASSERT_TRUE(await(core.history().undo()).ok());
    EXPECT_EQ(home.tiles(), tiles) << "the reset undone";
    EXPECT_EQ(dock.settings(), expected);
    EXPECT_EQ(status(), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFiles, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<RealFile>& info) {
                             std::string name = info.param.name;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
