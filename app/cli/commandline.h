#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

// `baylo <command> …`: the Dock and the presets from a terminal, on the same operations, log, backups and
// presets as the window, with no screen at all. Exit status 0 on success, 1 when the operation failed,
// 2 for a usage error; data on standard output, messages (the window's toasts) on standard error.

namespace baylo::cli {

inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// How the command line tells a running Baylo window what it does, so that the window holds still meanwhile
// and reads the Dock, the presets and the log again afterwards.
class WindowLink {
public:
    virtual ~WindowLink() = default;
    virtual void operationStarted() = 0;
    // `changed`: the Dock, the presets or the log may differ from what the window shows.
    virtual void operationEnded(bool changed) = 0;
};

struct Options {
    QString version;
    // The lock that keeps one Dock operation at a time for this user; empty: none.
    QString operationLockFile;
    WindowLink* window = nullptr; // not owned; may be null
};

// Whether the program's arguments (after its name) ask for the command line rather than the window: any
// argument but the window's own hooks does (a mistyped one gets the usage, not a window).
[[nodiscard]] bool isCommandLine(const QStringList& arguments);

// Runs one command line (the arguments after the program's name) on the running event loop.
QCoro::Task<int> run(QStringList arguments, Options options);

// Runs it inside QCoreApplication::exec() and returns the exit status.
[[nodiscard]] int exec(const QStringList& arguments, const Options& options);

} // namespace baylo::cli
