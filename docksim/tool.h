#pragma once

#include "docksim/plistfile.h"

#include <string>
#include <vector>

namespace docksim {

// The common frame of every stand-in's main: `--docksim-build-id` prints the id of the sources it
// was built from, `--docksim-version` their version number; anything thrown becomes a message and
// exit code 1 instead of a crash.
int runTool(const char* name, int argc, char** argv, int (*body)(const std::vector<std::string>& args));

// Prints the message on standard error and gives the exit code 1.
int fail(const std::string& message);

// Why a property-list file could not be used, for a message.
[[nodiscard]] std::string loadFailure(const std::string& path, const Loaded& loaded);

} // namespace docksim
