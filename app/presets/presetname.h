#pragma once

#include <QString>

namespace baylo {

// The longest name a preset may have: the list, the log and a file name stay readable.
inline constexpr int kMaxPresetNameLength = 200;

// The one rule for every way a name comes in (save, rename, edit, import): after trimming, one line of text
// without control characters, at most kMaxPresetNameLength characters. Empty when `name` may be a preset's
// name; otherwise the sentence that says why not. A blank name is the caller's to handle (nothing happens).
[[nodiscard]] QString presetNameProblem(const QString& name);
// The same rule for any other name a person gives (a rule's), said of `subject` ("A rule's name").
[[nodiscard]] QString oneLineNameProblem(const QString& name, const QString& subject);

} // namespace baylo
