/*
 * Converts between libplist's node tree and the Value type the tools work on, and offers lookup,
 * change, comparison and sorting of dictionaries. Reading is one recursive function that copies
 * everything out of the tree. Writing alternates between toStructure, which builds containers, and
 * toNode, which builds their items. Dates leave that path and are attached through the C
 * interface. Dictionaries are plain vectors, so lookup is linear and the order of the file
 * survives.
 */
#include "docksim/value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace docksim {

namespace {

// Makes a node owned by the caller. An integer goes in as its 64-bit pattern, which fromPlist
// casts back to the signed number. A date throws, so callers must test for it first, as both loops
// in toStructure do.
std::unique_ptr<PList::Node> toNode(const Value& value)
{
    return std::visit(
        [](const auto& x) -> std::unique_ptr<PList::Node> {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>)
                return std::make_unique<PList::Boolean>(x);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return std::make_unique<PList::Integer>(static_cast<std::uint64_t>(x));
            else if constexpr (std::is_same_v<T, double>)
                return std::make_unique<PList::Real>(x);
            else if constexpr (std::is_same_v<T, std::string>)
                return std::make_unique<PList::String>(x);
            else if constexpr (std::is_same_v<T, Date>)
                throw std::logic_error("dates go in as plain nodes (dateNode)");
            else if constexpr (std::is_same_v<T, Data>)
                return std::make_unique<PList::Data>(std::vector<char>(x.bytes.begin(), x.bytes.end()));
            else if constexpr (std::is_same_v<T, Uid>)
                return std::make_unique<PList::Uid>(x.id);
            else
                return toStructure(Value(x));
        },
        value.v);
}

// A date node made with the C library alone: libplist++ copies every node it is given, and its copy of a
// date reads the value back through a call that aborts on the nodes this library makes itself.
plist_t dateNode(const Date& date)
{
    // Rounding down keeps the microseconds from being negative: -1.25 becomes -2 seconds and
    // 750000 microseconds.
    const double whole = std::floor(date.sinceReference);
    return plist_new_date(static_cast<std::int32_t>(whole),
                          static_cast<std::int32_t>((date.sinceReference - whole) * 1e6));
}

} // namespace

// The pointer leads into the dictionary's vector, so adding or erasing an entry may leave it
// dangling.
const Value* find(const Dict& dict, const std::string& key)
{
    for (const auto& [k, v] : dict)
        if (k == key)
            return &v;
    return nullptr;
}

Value* find(Dict& dict, const std::string& key)
{
    for (auto& [k, v] : dict)
        if (k == key)
            return &v;
    return nullptr;
}

// An existing key keeps its place and gets the new value; a new key goes to the end. Used for all
// additions, this keeps keys unique.
void set(Dict& dict, const std::string& key, Value value)
{
    if (Value* existing = find(dict, key))
        *existing = std::move(value);
    else
        dict.emplace_back(key, std::move(value));
}

bool erase(Dict& dict, const std::string& key)
{
    const auto it = std::find_if(dict.begin(), dict.end(), [&](const auto& e) { return e.first == key; });
    if (it == dict.end())
        return false;
    // Erasing moves the later entries up, so the order of the rest is unchanged.
    dict.erase(it);
    return true;
}

bool same(const Value& a, const Value& b)
{
    // Types must match before contents are looked at, so the integer 1 and the float 1.0 differ.
    if (a.v.index() != b.v.index())
        return false;
    if (a.is<Array>()) {
        const Array& x = a.as<Array>();
        const Array& y = b.as<Array>();
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const Value& p, const Value& q) { return same(p, q); });
    }
    if (a.is<Dict>()) {
        const Dict& x = a.as<Dict>();
        const Dict& y = b.as<Dict>();
        // With equal sizes and unique keys, looking up the keys of one side in the other is
        // enough; no second pass is needed.
        if (x.size() != y.size())
            return false;
        for (const auto& [key, value] : x) {
            const Value* other = find(y, key);
            if (!other || !same(value, *other))
                return false;
        }
        return true;
    }
    // Only scalars arrive here. The branch for containers exists because the visitor must compile
    // for every alternative, and Value has no operator== that their comparison could use.
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Array> || std::is_same_v<T, Dict>)
                return false;
            else
                return x == std::get<T>(b.v);
        },
        a.v);
}

// Returns pointers into the dictionary, valid only while it lives and is not changed. Names
// compare byte by byte, so "Zoo" comes before "apple".
std::vector<const std::pair<std::string, Value>*> sorted(const Dict& dict)
{
    std::vector<const std::pair<std::string, Value>*> entries;
    entries.reserve(dict.size());
    for (const auto& e : dict)
        entries.push_back(&e);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
    return entries;
}

// Copies a node and everything below it; the tree stays the caller's. The root has depth 0, so a
// node at depth 200 is still read and one at 201 throws.
Value fromPlist(plist_t node, int depth)
{
    // Deeper nesting than any real preference file is refused rather than risking the stack.
    if (depth > 200)
        throw std::runtime_error("the property list is nested too deeply");
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return b != 0;
    }
    case PLIST_UINT: {
        std::uint64_t n = 0;
        plist_get_uint_val(node, &n);
        return static_cast<std::int64_t>(n);
    }
    case PLIST_REAL: {
        double x = 0;
        plist_get_real_val(node, &x);
        return x;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        std::string s = text ? text : "";
        // The library hands out a copy of the text that the caller must free.
        std::free(text);
        return s;
    }
    case PLIST_DATE: {
        std::int32_t sec = 0;
        std::int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The library hands a date back as whole seconds and microseconds; one that is not a number, or past
        // what the seconds can hold, comes back as their lowest value: a damaged file, refused as such.
        if (sec == INT32_MIN || usec <= -1000000 || usec >= 1000000)
            throw std::runtime_error("the property list holds a date out of range");
        // Both parts may be negative: -1 second and -250000 microseconds give -1.25.
        return Date{static_cast<double>(sec) + static_cast<double>(usec) / 1e6};
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // The length is passed on explicitly, so zero bytes inside the data are kept.
        Data data{bytes ? std::string(bytes, length) : std::string()};
        std::free(bytes);
        return data;
    }
    case PLIST_UID: {
        std::uint64_t id = 0;
        plist_get_uid_val(node, &id);
        return Uid{id};
    }
    case PLIST_ARRAY: {
        Array items;
        const std::uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            if (plist_t item = plist_array_get_item(node, i))
                items.push_back(fromPlist(item, depth + 1));
        return items;
    }
    case PLIST_DICT: {
        Dict entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // The iterator marks its end with a null item.
            if (!item) {
                std::free(key);
                break;
            }
            // The key is copied so that the library's buffer can be freed before the recursion,
            // which may throw. A repeated key keeps its first position and takes the last value.
            const std::string k = key ? key : "";
            std::free(key);
            set(entries, k, fromPlist(item, depth + 1));
        }
        std::free(it);
        return entries;
    }
    default:
        // Node types without a counterpart in Value are read as an empty string.
        return std::string();
    }
}

// Builds the container a property list needs at its root. Anything but an array or dictionary
// yields an empty dictionary.
std::unique_ptr<PList::Structure> toStructure(const Value& value)
{
    if (value.is<Array>()) {
        auto array = std::make_unique<PList::Array>();
        for (const Value& item : value.as<Array>()) {
            if (item.is<Date>()) {
                // The array takes ownership of the date node, so it is not freed here.
                plist_array_append_item(array->GetPlist(), dateNode(item.as<Date>()));
                continue;
            }
            // Append stores a copy, so this node is freed at the end of each round.
            const std::unique_ptr<PList::Node> node = toNode(item);
            array->Append(node.get());
        }
        return array;
    }
    auto dict = std::make_unique<PList::Dictionary>();
    if (value.is<Dict>()) {
        for (const auto& [key, item] : value.as<Dict>()) {
            if (item.is<Date>()) {
                plist_dict_set_item(dict->GetPlist(), key.c_str(), dateNode(item.as<Date>()));
                continue;
            }
            const std::unique_ptr<PList::Node> node = toNode(item);
            dict->Set(key, node.get());
        }
    }
    return dict;
}

const char* typeName(const Value& value)
{
    // Indexed by the position of the type in Value's variant, so the order must match the
    // declaration there. Uid, the seventh, is reported as an integer.
    static constexpr const char* names[] = {"boolean", "integer", "float", "string",    "date",
                                            "data",    "integer", "array", "dictionary"};
    return names[value.v.index()];
}

} // namespace docksim
