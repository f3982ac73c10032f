#pragma once

#include <cstdint>
#include <memory>
#include <plist/plist++.h>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace docksim {

struct Value;
using Array = std::vector<Value>;
// Keys in the order of the file, so a tool that changes one key leaves the others where they were.
using Dict = std::vector<std::pair<std::string, Value>>;

struct Date {
    double sinceReference = 0; // seconds since 2001-01-01 00:00:00 UTC, as property lists count
    bool operator==(const Date&) const = default;
};
struct Data {
    std::string bytes;
    bool operator==(const Data&) const = default;
};
struct Uid {
    std::uint64_t id = 0;
    bool operator==(const Uid&) const = default;
};

// One property-list value, as the tools work on it.
struct Value {
    std::variant<bool, std::int64_t, double, std::string, Date, Data, Uid, Array, Dict> v;

    Value()
        : v(Dict{})
    {
    }
    template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, Value>) Value(T x)
        : v(std::move(x))
    {
    }

    template <typename T> [[nodiscard]] bool is() const { return std::holds_alternative<T>(v); }
    template <typename T> [[nodiscard]] T& as() { return std::get<T>(v); }
    template <typename T> [[nodiscard]] const T& as() const { return std::get<T>(v); }
};

// Lookup and change of one key of a dictionary.
[[nodiscard]] const Value* find(const Dict& dict, const std::string& key);
[[nodiscard]] Value* find(Dict& dict, const std::string& key);
void set(Dict& dict, const std::string& key, Value value);
bool erase(Dict& dict, const std::string& key);

// Equal in type and content; dictionaries compare key by key whatever their order.
[[nodiscard]] bool same(const Value& a, const Value& b);

// The keys in the order the tools print them.
[[nodiscard]] std::vector<const std::pair<std::string, Value>*> sorted(const Dict& dict);

// Conversion from the property-list library's tree (read only; throws when nested too deeply) and
// back to its nodes for writing.
[[nodiscard]] Value fromPlist(plist_t node, int depth = 0);
[[nodiscard]] std::unique_ptr<PList::Structure> toStructure(const Value& value);

// "boolean", "integer", "float", "string", "date", "data", "array", "dictionary" — the names
// `defaults read-type` uses.
[[nodiscard]] const char* typeName(const Value& value);

} // namespace docksim
