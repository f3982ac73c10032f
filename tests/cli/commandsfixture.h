#pragma once

// The program's command line as a person runs it: the real program, no display, a temporary HOME with its own
// Dock.

#include "tests/support/docksimhome.h"
#include "tests/support/helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace baylo::test {

// What a run of the program left: its exit status, its outputs.
struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};

// What a terminal gives the program: this test's HOME, log and runtime folder, and no display at all.
inline QProcessEnvironment environmentFor(const QString& home, const QString& log, const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nor a desktop's bus or dock choice: the tests' dock is the stand-in of their HOME.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "BAYLO_DOCK"})
        env.remove(name);
    env.insert("HOME", home);
    env.insert("BAYLO_LOG_FILE", log);
    env.insert("XDG_RUNTIME_DIR", runtime);
    return env;
}

// What a command said, without the line a Mac that keeps the Dock down after a quit adds to each restart.
inline QString withoutDockRestarts(const QString& said)
{
    QStringList lines = said.split('\n');
    lines.removeIf([](const QString& line) { return line.contains("Dock did not come back — started it again"); });
    return lines.join('\n');
}

class Commands : public ::testing::Test {
protected:
    Commands() { QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

    QProcess* start(const QStringList& args, const QString& homePath = {}) const
    {
        auto* process = new QProcess;
        process->setProcessEnvironment(
            environmentFor(homePath.isEmpty() ? home.path() : homePath, home.logFile(), runtime.path()));
        process->start(BAYLO_PROGRAM, args);
        return process;
    }

    // Runs to its end while the event loop turns (a window in this process may be listening).
    ProgramRun baylo(const QStringList& args, const QString& homePath = {}) const
    {
        std::unique_ptr<QProcess> process(start(args, homePath));
        process->closeWriteChannel();
        EXPECT_TRUE(eventually([&] { return process->state() == QProcess::NotRunning; }) ||
                    eventually([&] { return process->state() == QProcess::NotRunning; }))
            << "baylo " << args.join(' ').toStdString() << " did not end";
        return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                QString::fromUtf8(process->readAllStandardOutput()),
                QString::fromUtf8(process->readAllStandardError())};
    }

    QJsonObject status() const
    {
        const ProgramRun run = baylo({"status", "--json"});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    QJsonArray presets(const QString& homePath = {}) const
    {
        const ProgramRun run = baylo({"preset", "list", "--json"}, homePath);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8()).array();
    }

    DockSimHome home;
    QTemporaryDir runtime;
};

} // namespace baylo::test
