#pragma once

#include <QString>

namespace baylo {

// Shortest decimal text that reads back as the same double, always with a point and a digit after it
// ("1.0", "0.2", "0.15"). Every real the system turns into text goes through here.
[[nodiscard]] QString numText(double value);

// Rounds to `decimals` places, halves away from zero (value × 10^d, rounded, ÷ 10^d).
[[nodiscard]] double roundHalfAway(double value, int decimals = 0);

// Quotes a path for a shell command line so that it reaches the tool as one unchanged argument.
// Paths made only of plain characters stay as they are; a leading "~/" stays unquoted so the shell
// still expands it.
[[nodiscard]] QString shellQuote(const QString& path);

// The command line as shown in a CMD log line: at most 100 UTF-16 units, then "…".
[[nodiscard]] QString echoOf(const QString& commandLine);

} // namespace baylo
