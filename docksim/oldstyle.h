#pragma once

#include "docksim/value.h"

#include <optional>
#include <string>

namespace docksim {

// Reads the old-style text form the Dock's tools accept on their command lines:
// {"tile-type"="spacer-tile";}, (a, "b c"), <0fa1>, "quoted" and bare strings, // and /* */ comments.
// Every scalar is a string, as in that form. On failure `error` says where and why.
struct OldStyleParse {
    std::optional<Value> value;
    std::string error;
};
[[nodiscard]] OldStyleParse parseOldStyle(const std::string& text);

// How `defaults read` prints a value: a scalar bare (booleans as 1 and 0, reals in their shortest
// form), arrays and dictionaries in the old-style text form with sorted keys, one "key" = value;
// line per entry, a nested collection opening after the indent of its own level; inside them
// strings, reals and negative numbers quoted unless they are plain letters and digits, characters
// beyond ASCII as \Uxxxx.
[[nodiscard]] std::string defaultsText(const Value& value);

// "2024-03-01 09:30:00 +0000"
[[nodiscard]] std::string dateText(const Date& date);
// "{length = 2, bytes = 0x0fa1}"; past 24 bytes only the first 16 and the last 8, in groups of
// four: "{length = 548, bytes = 0x626f6f6b 24020000 ... 00000000 00000000 }".
[[nodiscard]] std::string dataText(const Data& data);

} // namespace docksim
