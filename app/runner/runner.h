#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace baylo {

// The result of one command line: exit code 0, and its trimmed standard output.
struct CommandResult {
    bool ok = false;
    QString out;
};

// Runs one command line through /bin/bash -c, logging CMD before and OUT (or ERR) after. Never throws.
QCoro::Task<CommandResult> runCommand(QString tag, QString commandLine);

// Runs the command under "cnt-" + tag and reads the first line of its output as an integer (0 if not).
QCoro::Task<int> countFromCommand(QString tag, QString commandLine);

// Tiles in the live Dock's app section.
QCoro::Task<int> countLaunchTiles();

// Tiles in every section of the property-list file at `path` (quoted for the shell here).
QCoro::Task<int> countFileTiles(QString path, QString tag);

} // namespace baylo
