#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace baylo {

// A document that is not of the form it claims (JSON of the wrong shape, a file too large); what() says why.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a JSON document of Baylo's may be: a real one nests three levels deep.
inline constexpr int kMaxJsonDepth = 16;

// Compact JSON without white space, members in order, UTF-8 unescaped, integers as digits and reals in their
// shortest form with a point (1.0, 0.2). Written by hand around nlohmann's string escaping so that reals
// follow the same rule as every other number the system prints.
[[nodiscard]] QByteArray encodeJson(const nlohmann::ordered_json& value);

// Parses one JSON document, refusing nesting deeper than kMaxJsonDepth before it is built; `what` names the
// document in the error. Throws nlohmann's parse_error or FormatError.
[[nodiscard]] nlohmann::ordered_json parseJsonDocument(const QByteArray& bytes, const char* what);

} // namespace baylo
