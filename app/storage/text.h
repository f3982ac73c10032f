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

// Quotes a value (a setting's text, a name) as one literal shell word: nothing in it is expanded, a leading
// "~" included.
[[nodiscard]] QString shellWord(const QString& value);

// Whether `c` would act on a terminal or break a line rather than show: C0 and C1 controls, DEL, and the
// line and paragraph separators.
[[nodiscard]] bool isControlCharacter(QChar c);
// `text` with every such character written out (\n, \t, \x1b, \u2028…), so that it is one harmless line.
[[nodiscard]] QString escapeControls(const QString& text);

// The command line as shown in a CMD log line: at most 100 UTF-16 units, then "…".
[[nodiscard]] QString echoOf(const QString& commandLine);

} // namespace baylo
