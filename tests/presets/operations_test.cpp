// Preset operations that run no command: reading and writing the index, cancelled dialogs, deleting,
// and loads refused before anything reaches the Dock.

#include "app/dock/homestate.h"
#include "app/presets/presetindex.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/helpers.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/temphome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace baylo;
using baylo::test::await;
using baylo::test::logMessages;
using baylo::test::readAll;
using baylo::test::writeAll;

namespace {

Preset preset(const QString& id, const QString& name, const QString& date, const char* tweaks = "{}")
{
    return Preset(id, name, date, 7, Tweaks::parse(tweaks));
}

QStringList namesOf(const QList<Preset>& presets)
{
    QStringList names;
    for (const Preset& p : presets)
        names << p.name();
    return names;
}

} // namespace

TEST(LoadPresets, NoIndexIsAnEmptyListSilently)
{
    test::TempHome home;
    HomeState state;
    state.setPresets({preset("1", "stale", "d")});
    await(state.loadPresetList());
    EXPECT_TRUE(state.presets().isEmpty());
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(presetFolder()));
}

TEST(LoadPresets, NewestFirstWhateverTheFileOrder)
{
    test::TempHome home;
    writeAll(presetIndexFile(), encodeIndex({preset("1", "2023", "2023-06-01T10:00:00.000"),
                                             preset("3", "2025", "2025-01-01T00:00:00.000"),
                                             preset("2", "2024", "2024-12-31T23:59:59.999")}));
    HomeState state;
    await(state.loadPresetList());
    EXPECT_EQ(namesOf(state.presets()), (QStringList{"2025", "2024", "2023"}));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_EQ(state.presetItems().size(), 3);
    EXPECT_EQ(state.presetItems().front().value<Preset>().name(), "2025");
}

TEST(LoadPresets, AnUnreadableIndexEmptiesTheListAndIsKeptAside)
{
    const QByteArray bad[] = {
        "not json",
        "{\"id\":\"1\"}",
        "[{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":1}]",
        "[{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":\"1\",\"tweaks\":{}}]",
    };
    for (const QByteArray& bytes : bad) {
        test::TempHome home;
        writeAll(presetIndexFile(), bytes);
        HomeState state;
        state.setPresets({preset("9", "stale", "d")});
        await(state.loadPresetList());
        EXPECT_TRUE(state.presets().isEmpty()) << bytes.constData();
        ASSERT_EQ(ActivityLog::lines().size(), 1) << bytes.constData();
        EXPECT_TRUE(logMessages().front().startsWith("  ⚠️  load: ")) << logMessages().front().toStdString();
        EXPECT_EQ(readAll(presetIndexFile()), bytes); // reading never touches the file

        // The first write of the run moves the old file aside before replacing it; later writes do not.
        state.setPresets({preset("5", "new", "2024-01-01T00:00:00.000")});
        await(state.writePresetIndex());
        const QStringList aside = QDir(presetFolder()).entryList({"index.json.unreadable-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(presetFolder() + "/" + aside.front()), bytes);
        EXPECT_EQ(logMessages().last(),
                  "  ⚠️  idx: the unreadable index was kept as " + presetFolder() + "/" + aside.front());
        EXPECT_EQ(readAll(presetIndexFile()), encodeIndex(state.presets()));
        await(state.writePresetIndex());
        EXPECT_EQ(QDir(presetFolder()).entryList({"index.json.unreadable-*"}, QDir::Files).size(), 1);
        EXPECT_EQ(ActivityLog::lines().size(), 2);
    }
}

TEST(SaveIdx, CreatesTheFolderAndWritesTheList)
{
    test::TempHome home;
    HomeState state;
    state.setPresets({preset("2", "b", "2024-01-02T00:00:00.000", R"({"size":48,"ahSpeed":1.0})"),
                      preset("1", "a", "2024-01-01T00:00:00.000")});
    await(state.writePresetIndex());
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex(state.presets()));
    EXPECT_TRUE(readAll(presetIndexFile()).contains("\"size\":48,\"ahSpeed\":1.0"));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_EQ(QDir(presetFolder()).entryList(QDir::Files), QStringList{"index.json"});
}

TEST(SaveIdx, AFailureIsOneLogLineAndNothingElse)
{
    test::TempHome home;
    writeAll(home.file(".baylo_presets"), "a file where the folder belongs");
    HomeState state;
    state.setPresets({preset("1", "a", "d")});
    await(state.writePresetIndex());
    ASSERT_EQ(ActivityLog::lines().size(), 1);
    EXPECT_TRUE(logMessages().front().startsWith("  ❌ idx: ")) << logMessages().front().toStdString();
    EXPECT_EQ(state.presets().size(), 1);
    EXPECT_TRUE(state.toastMsg().isEmpty());
}

TEST(SavePreset, CancelOrABlankNameDoesNothing)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    dialogs.names = {std::nullopt, QString(), QString("  \t ")};
    HomeState state;
    state.setDialogs(&dialogs);
    QSignalSpy busy(&state, &HomeState::busyChanged);
    for (int i = 0; i < 3; ++i)
        await(state.savePreset());
    EXPECT_EQ(dialogs.nameRequests, 3);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_TRUE(state.presets().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(presetFolder()));
}

TEST(DelPreset, RemovesTheRecordAndItsFileIfAny)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    HomeState state;
    state.setDialogs(&dialogs);
    const Preset a = preset("1", "A \"quoted\"", "2024-01-03T00:00:00.000");
    const Preset b = preset("2", "B", "2024-01-02T00:00:00.000");
    const Preset c = preset("3", "C", "2024-01-01T00:00:00.000");
    state.setPresets({a, b, c});
    writeAll(b.plist(), "plist");

    dialogs.confirmAnswers = {false};
    await(state.deletePreset(b));
    EXPECT_EQ(state.presets().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(b.plist()));
    EXPECT_FALSE(QFileInfo::exists(presetIndexFile()));

    dialogs.confirmAnswers = {true, true};
    await(state.deletePreset(b));
    EXPECT_FALSE(QFileInfo::exists(b.plist()));
    EXPECT_EQ(state.toastMsg(), "\"B\" deleted");
    await(state.deletePreset(a)); // its file was never there
    EXPECT_EQ(state.toastMsg(), "\"A \"quoted\"\" deleted");
    EXPECT_FALSE(state.toastErr());
    EXPECT_EQ(namesOf(state.presets()), QStringList{"C"});
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex({c}));

    ASSERT_EQ(dialogs.asked.size(), 3);
    EXPECT_EQ(dialogs.asked[1].title, "Delete \"B\"?");
    EXPECT_EQ(dialogs.asked[1].body, "This preset will be permanently removed.");
    EXPECT_EQ(dialogs.asked[1].confirmLabel, "Delete");
    EXPECT_EQ(dialogs.asked[1].role, ConfirmRole::Destructive);
    EXPECT_EQ(logMessages(), (QStringList{"════ DELETE: B ════", "  ✅ Deleted \"B\"", "════ DELETE: A \"quoted\" ════",
                                          "  ✅ Deleted \"A \"quoted\"\""}));

    dialogs.confirmAnswers = {true};
    await(state.deletePreset(c));
    EXPECT_EQ(readAll(presetIndexFile()), "[]");
}

TEST(EditPreset, CancelChangesNothing)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    dialogs.edits = {[](EditPresetModel& m) {
        m.setName("Other");
        return false;
    }};
    HomeState state;
    state.setDialogs(&dialogs);
    const Preset p = preset("1", "Work", "d");
    state.setPresets({p});
    await(state.editPreset(p));
    EXPECT_EQ(dialogs.editRequests, 1);
    EXPECT_EQ(state.presets(), QList<Preset>{p});
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(presetIndexFile()));
}

// Loads that must stop before any command: the Dock is never touched.
TEST(LoadPreset, RefusedBeforeAnyCommand)
{
    const struct {
        const char* what;
        const char* tweaks;
        bool fileThere;
        const char* lastLine;
        const char* toast;
    } cases[] = {
        {"not confirmed", "{}", true, nullptr, nullptr},
        {"file missing", "{}", false, nullptr, "Preset file missing"},
        {"text speed", R"({"ahSpeed":"fast"})", true, "  ❌ load error: tweak \"ahSpeed\" must be a number, not string",
         "Load failed"},
        {"size as a flag", R"({"size":true})", true, "  ❌ load error: tweak \"size\" must be a number, not boolean",
         "Load failed"},
        {"number effect", R"({"effect":2})", true, "  ❌ load error: tweak \"effect\" must be a text, not number",
         "Load failed"},
        {"object pos", R"({"pos":{"x":1}})", true, "  ❌ load error: tweak \"pos\" must be a text, not object",
         "Load failed"},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        test::ScopedPreferences prefs;
        test::ScriptedDialogs dialogs;
        dialogs.confirmAnswers = {c.toast != nullptr};
        HomeState state;
        state.setDialogs(&dialogs);
        const Preset p = preset("1700", "Work", "d", c.tweaks);
        if (c.fileThere)
            writeAll(p.plist(), "plist");
        QSignalSpy busy(&state, &HomeState::busyChanged);
        QSignalSpy size(&state, &HomeState::sizeChanged);

        await(state.loadPreset(p));

        ASSERT_EQ(dialogs.asked.size(), 1) << c.what;
        EXPECT_EQ(dialogs.asked[0].title, "Load \"Work\"?");
        EXPECT_EQ(dialogs.asked[0].body, "Replaces your Dock with 7 saved apps and all tweaks.");
        EXPECT_EQ(dialogs.asked[0].confirmLabel, "Load");
        EXPECT_EQ(dialogs.asked[0].role, ConfirmRole::Accent);
        QStringList expected;
        if (c.toast)
            expected << "════ LOAD: Work ════";
        if (c.lastLine)
            expected << QString::fromUtf8(c.lastLine);
        EXPECT_EQ(logMessages(), expected) << c.what;
        EXPECT_EQ(state.toastMsg(), c.toast ? QString::fromUtf8(c.toast) : QString()) << c.what;
        EXPECT_EQ(state.toastErr(), c.toast != nullptr);
        EXPECT_EQ(busy.count(), c.toast ? 2 : 0) << c.what;
        EXPECT_FALSE(state.busy());
        EXPECT_EQ(size.count(), 0);
        EXPECT_EQ(prefs->writes, 0);
        EXPECT_FALSE(state.lastRestore().isValid());
    }
}

TEST(PresetIndexWrites, GoToTheIndexOnDiskNotAListNotYetRead)
{
    test::TempHome home;
    const Preset a = preset("1", "A", "2024-01-01T00:00:00.000");
    const Preset b = preset("2", "B", "2024-01-02T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({b, a}));
    HomeState state; // start-up has not read the list yet
    ASSERT_TRUE(state.presets().isEmpty());
    const Preset c = preset("3", "C", "2024-01-03T00:00:00.000");
    EXPECT_TRUE(await(state.updatePresetIndex([&](QList<Preset>& presets) { presets.prepend(c); })));
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex({c, b, a}));
    EXPECT_EQ(namesOf(state.presets()), (QStringList{"C", "B", "A"}));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
}

TEST(PresetIndexWrites, AFailedWriteLeavesTheListTheIndexAndTheFiles)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    HomeState state;
    state.setDialogs(&dialogs);
    const Preset a = preset("1", "A", "2024-01-01T00:00:00.000");
    const Preset b = preset("2", "B", "2024-01-02T00:00:00.000");
    state.setPresets({b, a});
    ASSERT_TRUE(await(state.writePresetIndex()));
    writeAll(a.plist(), "a's file");
    // The index cannot be replaced: a folder holding a file has taken its name.
    const QByteArray index = readAll(presetIndexFile());
    QFile::rename(presetIndexFile(), presetFolder() + "/saved-index");
    QDir().mkpath(presetIndexFile());
    writeAll(presetIndexFile() + "/x", "x");

    dialogs.confirmAnswers = {true};
    await(state.deletePreset(a));
    EXPECT_EQ(state.toastMsg(), "Delete failed");
    EXPECT_TRUE(state.toastErr());
    EXPECT_EQ(readAll(a.plist()), "a's file");
    EXPECT_EQ(state.presets(), (QList<Preset>{b, a}));
    EXPECT_TRUE(logMessages().last().startsWith("  ❌ idx: ")) << logMessages().last().toStdString();

    dialogs.edits = {[](EditPresetModel& m) {
        m.setName("Renamed");
        return true;
    }};
    await(state.editPreset(a));
    EXPECT_EQ(state.toastMsg(), "Update failed");
    EXPECT_EQ(state.presets(), (QList<Preset>{b, a}));
    EXPECT_EQ(readAll(a.plist()), "a's file");
    EXPECT_EQ(readAll(presetFolder() + "/saved-index"), index);
}

TEST(PresetIndexWrites, ARecordWhoseIdIsNoFileNameIsShownButNeverActedOn)
{
    test::TempHome home;
    // An index copied from elsewhere: its id would reach the Dock's own preference file.
    const QString target = home.file("Library/Preferences/com.apple.dock.plist");
    writeAll(target, "the Dock's settings");
    const Preset odd = preset("../Library/Preferences/com.apple.dock", "Odd", "2024-01-01T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({odd}));
    const QByteArray index = readAll(presetIndexFile());

    test::ScriptedDialogs dialogs;
    dialogs.confirmAnswers = {true, true};
    dialogs.edits = {[](EditPresetModel&) { return true; }};
    HomeState state;
    state.setDialogs(&dialogs);
    await(state.loadPresetList());
    ASSERT_EQ(state.presets(), QList<Preset>{odd});

    const struct {
        const char* operation;
        std::function<QCoro::Task<>()> run;
    } operations[] = {
        {"load", [&] { return state.loadPreset(odd); }},
        {"delete", [&] { return state.deletePreset(odd); }},
        {"edit", [&] { return state.editPreset(odd); }},
    };
    for (const auto& op : operations) {
        await(ActivityLog::clear());
        await(op.run());
        EXPECT_EQ(state.toastMsg(), "Invalid preset id") << op.operation;
        EXPECT_TRUE(state.toastErr());
        EXPECT_EQ(logMessages(),
                  QStringList{QStringLiteral("  ❌ %1: the preset id \"../Library/Preferences/com.apple.dock\" does not "
                                             "name a file in the preset folder")
                                  .arg(op.operation)})
            << op.operation;
        EXPECT_EQ(readAll(target), "the Dock's settings") << op.operation;
        EXPECT_EQ(readAll(presetIndexFile()), index) << op.operation;
        EXPECT_EQ(state.presets(), QList<Preset>{odd}) << op.operation;
        EXPECT_FALSE(state.busy());
    }
    EXPECT_EQ(dialogs.editRequests, 0);
}

TEST(LoadPresets, StartUpMovesLeftoversAsideWithOneLine)
{
    test::TempHome home;
    const Preset a = preset("1", "A", "2024-01-01T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({a}));
    writeAll(a.plist(), "a");
    writeAll(presetFolder() + "/2.plist", "orphan");
    QFile orphan(presetFolder() + "/2.plist");
    ASSERT_TRUE(orphan.open(QIODevice::ReadWrite));
    ASSERT_TRUE(orphan.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    orphan.close();

    HomeState state;
    await(state.loadPresetList()); // an ordinary re-read leaves files alone
    EXPECT_TRUE(QFileInfo::exists(orphan.fileName()));
    await(state.loadPresetList(true));
    EXPECT_FALSE(QFileInfo::exists(orphan.fileName()));
    EXPECT_EQ(readAll(a.plist()), "a");
    const QStringList aside = QDir(presetFolder()).entryList({"leftovers-*"}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(presetFolder() + "/" + aside.front() + "/2.plist"), "orphan");
    EXPECT_EQ(logMessages(),
              QStringList{"  ⚠️  load: 1 left-over files moved to " + presetFolder() + "/" + aside.front()});
    EXPECT_EQ(state.presets(), QList<Preset>{a});
}

TEST(PresetIndexWrites, ProgramsSavingAtOnceLoseNoPreset)
{
    test::TempHome home;
    const Preset first = preset("1", "first", "2024-01-01T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({first}));
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto writer = std::make_unique<QProcess>();
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(QStringLiteral(BAYLO_INDEX_WRITER), {QString::number(1000 * (w + 1)), QString::number(kEach)});
        writers.push_back(std::move(writer));
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(60'000));
        EXPECT_EQ(writer->exitCode(), 0);
    }
    const QList<Preset> presets = decodeIndex(readAll(presetIndexFile()));
    QSet<QString> ids;
    for (const Preset& p : presets)
        ids.insert(p.id());
    EXPECT_EQ(ids.size(), kWriters * kEach + 1);
    EXPECT_TRUE(ids.contains("1"));
    for (int w = 1; w <= kWriters; ++w)
        for (int i = 0; i < kEach; ++i)
            EXPECT_TRUE(ids.contains(QString::number(1000 * w + i))) << 1000 * w + i;
}
