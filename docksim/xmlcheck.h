#pragma once

#include <optional>
#include <string>

namespace docksim {

// Checks an XML property list the way the system's parser does and says what is wrong with it in
// that parser's words ("Value missing for key inside <dict> at line 24", "Encountered unknown tag
// foo on line 3", …); nothing when it is well formed. The property-list library reads some broken
// files without a word (a key without a value, a stray tag), which the real tools refuse.
[[nodiscard]] std::optional<std::string> xmlPlistProblem(const std::string& xml);

} // namespace docksim
