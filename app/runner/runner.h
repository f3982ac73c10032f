#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace baylo {

// The result of one command line: exit code 0, and its trimmed standard output.
struct R {
    bool ok = false;
    QString out;
};

// Runs one command line through /bin/bash -c, logging CMD before and OUT (or ERR) after. Never throws.
QCoro::Task<R> sh(QString tag, QString commandLine);

// Runs the command under "cnt-" + tag and reads the first line of its output as an integer (0 if not).
QCoro::Task<int> _cnt(QString tag, QString commandLine);

// Tiles in the live Dock's app section.
QCoro::Task<int> lc();

// Tiles in every section of the property-list file at `path` (quoted for the shell here).
QCoro::Task<int> fc(QString path, QString tag);

} // namespace baylo
