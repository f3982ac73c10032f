#pragma once

#include "docksim/value.h"

#include <string>

namespace docksim {

// `plutil -p`: "key" => value with two spaces of indent per level, arrays as 0 => …, booleans as
// true and false, keys sorted. No trailing line break.
[[nodiscard]] std::string plutilText(const Value& value);

// PlistBuddy's Print: Dict { key = value } and Array { value } blocks, four spaces per level,
// strings bare, keys in file order. No trailing line break.
[[nodiscard]] std::string buddyText(const Value& value);

} // namespace docksim
