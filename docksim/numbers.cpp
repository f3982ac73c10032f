/*
 * Converts between text and numbers with to_chars and from_chars, which ignore the locale, so a
 * point stays the decimal sign everywhere. The readers return nothing on bad input instead of
 * throwing or giving a partial value.
 */
#include "docksim/numbers.h"

#include <array>
#include <charconv>
#include <cmath>

namespace docksim {

std::string realText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return {buf.data(), res.ptr};
}

std::optional<std::int64_t> parseInteger(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (first != last && *first == '+')
        ++first;
    std::int64_t value = 0;
    const auto res = std::from_chars(first, last, value);
    // Refuses empty text, a lone "+", values beyond 64 bits, and leftovers such as the "px" of
    // "12px".
    if (first == last || res.ec != std::errc() || res.ptr != last)
        return std::nullopt;
    return value;
}

std::optional<double> parseReal(const std::string& text)
{
    // Decimal digits, a sign, a point and an exponent only: no "nan", "inf" or hexadecimal.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto res = std::from_chars(first, last, value);
    // An exponent too large for a double, as in "1e999", reports a range error and is refused.
    if (first == last || res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> parseBool(const std::string& text)
{
    const std::string t = lower(text);
    if (t == "true" || t == "yes" || t == "1")
        return true;
    if (t == "false" || t == "no" || t == "0")
        return false;
    return std::nullopt;
}

// Changes ASCII letters only, so the bytes of UTF-8 text pass through intact.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace docksim
