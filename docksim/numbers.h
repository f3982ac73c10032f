#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace docksim {

// The shortest text that reads back as the same double, without a point when the value is whole:
// 0.2, 1, 0.15 — how the Dock's tools print reals.
[[nodiscard]] std::string realText(double value);

// Strict readers for typed `defaults write` values: the whole text must be the value.
[[nodiscard]] std::optional<std::int64_t> parseInteger(const std::string& text);
[[nodiscard]] std::optional<double> parseReal(const std::string& text);
// true/false, yes/no, 1/0, in any case.
[[nodiscard]] std::optional<bool> parseBool(const std::string& text);

[[nodiscard]] std::string lower(std::string text);

// The value of one hexadecimal digit; -1 for any other character.
[[nodiscard]] int hexDigit(char c);

} // namespace docksim
