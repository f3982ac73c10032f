#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <QStringList>
#include <chrono>

// Errors: nothing here throws. A command that cannot start, crashes or prints something that is not
// UTF-8 is logged as ERR and reads as a failed CommandResult; counts read as 0.

namespace baylo {

// How a child process ended. `failure` is empty when it started and exited on its own.
struct ProcessOutcome {
    bool started = false;
    QString failure;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Where a child runs. `own`: in a session (and process group) of its own, with SIGPIPE ignored, so that
// it runs to its end even when Baylo, or Baylo's whole process group, is killed meanwhile.
enum class ChildSession { shared, own };

// How long a command may take before it counts as failed: far past any Dock command, short enough that a
// tool that hangs cannot keep Baylo busy for good. Tests shorten it.
inline constexpr std::chrono::milliseconds kCommandTimeLimit{30'000};
void setCommandTimeLimit(std::chrono::milliseconds limit);
[[nodiscard]] std::chrono::milliseconds commandTimeLimit();

// Starts `program` with `arguments` directly, no shell between, standard input empty, and waits for it,
// at most commandTimeLimit(). Past that a shared-session child is killed with everything it started; a
// child in its own session is left to finish (it must not stop halfway), only no longer waited for.
QCoro::Task<ProcessOutcome> runProcess(QString program, QStringList arguments,
                                       ChildSession session = ChildSession::shared);

// The shell runCommand starts; tests point it elsewhere to see a shell that cannot start.
void setCommandShell(const QString& program);
[[nodiscard]] QString commandShell();

// The result of one command line: exit code 0, and its trimmed standard output.
struct CommandResult {
    bool ok = false;
    QString out;
    int exitCode = -1; // -1 when it did not start, crashed or ran out of time
    QByteArray data;   // runCommandForData's: standard output as it came
};

// Runs one command line through commandShell() -c (/bin/bash), logging CMD before and OUT (or ERR) after. Never throws.
QCoro::Task<CommandResult> runCommand(QString tag, QString commandLine, ChildSession session = ChildSession::shared);

// runCommand for a command that prints data (a whole property list): kept in `data` as it came, untrimmed,
// and logged by its size.
QCoro::Task<CommandResult> runCommandForData(QString tag, QString commandLine);

// Runs the command under "cnt-" + tag and reads the first line of its output as an integer (0 if not).
QCoro::Task<int> countFromCommand(QString tag, QString commandLine);

// Tiles in the live Dock's app section.
QCoro::Task<int> countLaunchTiles();
// The command line countLaunchTiles runs.
[[nodiscard]] QString launchTileCountCommand();

// Tiles in every section of the property-list file at `path` (quoted for the shell here).
QCoro::Task<int> countFileTiles(QString path, QString tag);

} // namespace baylo
