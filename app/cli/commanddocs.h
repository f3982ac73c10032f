#pragma once

#include <QString>

// The manual page and the shell completions of the command line, made from its command table when the
// program is built (see host/commandline/generate.cpp) and installed beside it.

namespace baylo::cli {

[[nodiscard]] QString manualPage(const QString& version);
[[nodiscard]] QString bashCompletion();
[[nodiscard]] QString zshCompletion();
[[nodiscard]] QString fishCompletion();

} // namespace baylo::cli
