#include "app/storage/json.h"

#include "app/storage/text.h"

#include <cmath>
#include <string>

namespace baylo {

namespace {

void encodeInto(const nlohmann::ordered_json& value, std::string& out)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            out += nlohmann::ordered_json(key).dump();
            out += ':';
            encodeInto(item, out);
        }
        out += '}';
        break;
    }
    case nlohmann::ordered_json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            encodeInto(item, out);
        }
        out += ']';
        break;
    }
    case nlohmann::ordered_json::value_t::number_float: {
        const double real = value.get<double>();
        // JSON has no NaN or infinity; nlohmann writes null for them as well.
        out += std::isfinite(real) ? numText(real).toStdString() : std::string("null");
        break;
    }
    default:
        out += value.dump();
        break;
    }
}

} // namespace

QByteArray encodeJson(const nlohmann::ordered_json& value)
{
    std::string out;
    encodeInto(value, out);
    return QByteArray::fromStdString(out);
}

nlohmann::ordered_json parseJsonDocument(const QByteArray& bytes, const char* what)
{
    // The parser checks UTF-8 inside strings and throws parse_error with a position. Depth is checked as each
    // array or object opens, before anything below it is built.
    const auto limitDepth = [what](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
        if ((event == nlohmann::ordered_json::parse_event_t::array_start ||
             event == nlohmann::ordered_json::parse_event_t::object_start) &&
            depth >= kMaxJsonDepth)
            throw FormatError(std::string(what) + " nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return true;
    };
    return nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), limitDepth);
}

} // namespace baylo
