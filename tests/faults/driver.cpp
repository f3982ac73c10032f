// Works the presets without end, the way a busy user would, until it is killed: saves, edits (the
// preset's file refreshed from the live Dock), deletes and loads, picked by a seeded generator. It says
// on standard output what it finished, so that whoever kills it knows what must have survived:
//   saved ID        the save's record is in the index
//   deleting ID     a delete of ID starts (ID may or may not survive it)
//   deleted ID      the delete is done
// With "history" after the seed it takes changes back and brings them again instead, and says
//   stepped         an undo or redo finished
// Usage: fault_driver SEED [history]
#include "app/core/appcore.h"
#include "app/presets/editpresetmodel.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/scripteddialogs.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <random>

namespace {

void say(const char* what, const QString& id)
{
    std::printf("%s %s\n", what, qPrintable(id));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fault_driver SEED [history]\n");
        return 2;
    }
    // The log where the test keeps it, away from the user's.
    if (const QByteArray log = qgetenv("BAYLO_LOG_FILE"); !log.isEmpty())
        baylo::ActivityLog::setFilePath(QFile::decodeName(log));
    std::mt19937 random(unsigned(QByteArray(argv[1]).toULong()));
    baylo::test::ScriptedDialogs dialogs;
    baylo::AppCore core;
    core.setDialogs(&dialogs);
    if (argc == 3) {
        // An undo stores the mode it brings back, as the window does.
        const baylo::test::ScopedPreferences prefs;
        for (;;) {
            const bool back = random() % 2 == 0;
            auto stepped = back ? core.history().undo() : core.history().redo();
            if (baylo::test::await(std::move(stepped), std::chrono::seconds(30)).ok())
                say("stepped", back ? QStringLiteral("undo") : QStringLiteral("redo"));
        }
    }
    baylo::PresetLibrary& library = core.presets();
    baylo::test::await(library.loadList());

    for (int round = 0;; ++round) {
        const QList<baylo::Preset> presets = library.presets();
        const int pick = int(random() % 10);
        const baylo::Preset* some = presets.isEmpty() ? nullptr : &presets[int(random() % presets.size())];
        if (!some || pick < 4 || (pick < 6 && presets.size() < 3)) {
            dialogs.names = {QStringLiteral("round %1").arg(round)};
            baylo::test::await(library.save());
            if (!library.presets().isEmpty() &&
                library.presets().front().name() == QStringLiteral("round %1").arg(round))
                say("saved", library.presets().front().id());
        } else if (pick < 6 || presets.size() > 8) {
            dialogs.confirmAnswers = {true};
            say("deleting", some->id());
            baylo::test::await(library.remove(*some));
            say("deleted", some->id());
        } else if (pick < 8) {
            dialogs.edits = {[round](baylo::EditPresetModel& model) {
                model.setName(QStringLiteral("edited %1").arg(round));
                model.fillFromDock();
                return true;
            }};
            baylo::test::await(library.edit(*some));
        } else {
            dialogs.confirmAnswers = {true};
            baylo::test::await(library.load(*some), std::chrono::seconds(30));
        }
    }
}
