/*
 * Turns a property-list value into the text of `plutil -p` or of PlistBuddy's Print. Both entry
 * points start the same recursive writer at depth 0 with a different style, and it appends to one
 * string. Arrays and dictionaries call the writer again for what they hold; the other types end
 * the recursion.
 */
#include "docksim/readable.h"

#include "docksim/numbers.h"
#include "docksim/oldstyle.h"

namespace docksim {

namespace {

enum class Style { Plutil, Buddy };

void append(std::string& out, const Value& value, int depth, Style style)
{
    const std::size_t step = style == Style::Plutil ? 2 : 4;
    // Items are indented with inner and the closing bracket with pad: at depth 1 that is 4 and 2
    // spaces in plutil style, 8 and 4 in the other.
    const std::string pad(static_cast<std::size_t>(depth) * step, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * step, ' ');
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>)
                out += x ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                out += std::to_string(x);
            else if constexpr (std::is_same_v<T, double>)
                out += realText(x);
            else if constexpr (std::is_same_v<T, std::string>)
                out += style == Style::Plutil ? "\"" + x + "\"" : x;
            else if constexpr (std::is_same_v<T, Date>)
                out += dateText(x);
            else if constexpr (std::is_same_v<T, Data>)
                out += style == Style::Plutil ? dataText(x) : x.bytes;
            else if constexpr (std::is_same_v<T, Uid>)
                out += "{value = " + std::to_string(x.id) + "}";
            else if constexpr (std::is_same_v<T, Array>) {
                out += style == Style::Plutil ? "[\n" : "Array {\n";
                for (std::size_t i = 0; i < x.size(); ++i) {
                    out += inner;
                    if (style == Style::Plutil)
                        out += std::to_string(i) + " => ";
                    // A value writes no indent before its first line, so a nested container opens
                    // on the line of its index or key and closes at this item's indent.
                    append(out, x[i], depth + 1, style);
                    out += "\n";
                }
                // The line break belongs to the opening bracket, so an empty array still takes two
                // lines.
                out += pad + (style == Style::Plutil ? "]" : "}");
            } else if (style == Style::Plutil) {
                out += "{\n";
                // Sorting yields pointers to the entries, so the dictionary itself keeps its file
                // order.
                for (const auto* entry : sorted(x)) {
                    out += inner + "\"" + entry->first + "\" => ";
                    append(out, entry->second, depth + 1, style);
                    out += "\n";
                }
                out += pad + "}";
            } else {
                out += "Dict {\n";
                for (const auto& [key, item] : x) {
                    out += inner + key + " = ";
                    append(out, item, depth + 1, style);
                    out += "\n";
                }
                out += pad + "}";
            }
        },
        value.v);
}

} // namespace

std::string plutilText(const Value& value)
{
    std::string out;
    append(out, value, 0, Style::Plutil);
    return out;
}

std::string buddyText(const Value& value)
{
    std::string out;
    append(out, value, 0, Style::Buddy);
    return out;
}

} // namespace docksim
