#pragma once

#include <QString>

#include <functional>

namespace baylo {

// Developer output: one line to standard output, never to the activity log.
void debugPrint(const QString& line);

// Sends debugPrint lines to `sink` instead of standard output (tests read them); an empty sink restores it.
void setDebugPrintSink(std::function<void(const QString&)> sink);

} // namespace baylo
