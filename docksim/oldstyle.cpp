#include "docksim/oldstyle.h"

#include "docksim/numbers.h"

#include <cstdio>
#include <ctime>

namespace docksim {

namespace {

// Nesting deeper than this is refused rather than risking the stack.
constexpr int maxDepth = 200;

bool bareChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_$+/:.-").find(c) != std::string_view::npos;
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

void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Parser {
public:
    explicit Parser(const std::string& text)
        : m_text(text)
    {
    }

    OldStyleParse run()
    {
        OldStyleParse result;
        std::optional<Value> v = value(0);
        if (v && !skipSpace())
            v.reset();
        if (v && m_pos != m_text.size())
            fail("unexpected text after the value");
        if (!m_error.empty()) {
            result.error = m_error;
            return result;
        }
        result.value = std::move(v);
        return result;
    }

private:
    const std::string& m_text;
    std::size_t m_pos = 0;
    std::string m_error;

    std::optional<Value> fail(const std::string& why)
    {
        if (m_error.empty())
            m_error = why + " at character " + std::to_string(m_pos + 1);
        return std::nullopt;
    }

    [[nodiscard]] bool atEnd() const { return m_pos >= m_text.size(); }
    [[nodiscard]] char peek() const { return m_text[m_pos]; }

    // Skips white space and comments; false on an unterminated comment.
    bool skipSpace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                while (!atEnd() && peek() != '\n')
                    ++m_pos;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                const std::size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string::npos) {
                    fail("unterminated comment");
                    return false;
                }
                m_pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    std::optional<Value> value(int depth)
    {
        if (depth > maxDepth)
            return fail("nested too deeply");
        if (!skipSpace())
            return std::nullopt;
        if (atEnd())
            return fail("a value is missing");
        switch (peek()) {
        case '{':
            return dict(depth);
        case '(':
            return array(depth);
        case '<':
            return data();
        case '"':
            return quoted();
        default:
            return bare();
        }
    }

    std::optional<Value> dict(int depth)
    {
        ++m_pos;
        Dict entries;
        for (;;) {
            if (!skipSpace())
                return std::nullopt;
            if (atEnd())
                return fail("a dictionary is not closed with }");
            if (peek() == '}') {
                ++m_pos;
                return Value(std::move(entries));
            }
            std::optional<Value> key = peek() == '"' ? quoted() : bare();
            if (!key)
                return std::nullopt;
            if (!skipSpace())
                return std::nullopt;
            if (atEnd() || peek() != '=')
                return fail("expected = after a dictionary key");
            ++m_pos;
            std::optional<Value> item = value(depth + 1);
            if (!item)
                return std::nullopt;
            if (!skipSpace())
                return std::nullopt;
            if (atEnd() || peek() != ';')
                return fail("expected ; after a dictionary value");
            ++m_pos;
            set(entries, key->as<std::string>(), std::move(*item));
        }
    }

    std::optional<Value> array(int depth)
    {
        ++m_pos;
        Array items;
        for (;;) {
            if (!skipSpace())
                return std::nullopt;
            if (atEnd())
                return fail("an array is not closed with )");
            if (peek() == ')') {
                ++m_pos;
                return Value(std::move(items));
            }
            std::optional<Value> item = value(depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
            if (!skipSpace())
                return std::nullopt;
            if (atEnd())
                return fail("an array is not closed with )");
            if (peek() == ',')
                ++m_pos;
            else if (peek() != ')')
                return fail("expected , or ) in an array");
        }
    }

    std::optional<Value> data()
    {
        ++m_pos;
        std::string bytes;
        int high = -1;
        for (;;) {
            if (atEnd())
                return fail("data is not closed with >");
            const char c = peek();
            ++m_pos;
            if (c == '>')
                break;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                continue;
            const int d = hexDigit(c);
            if (d < 0)
                return fail("data holds a character that is not a hexadecimal digit");
            if (high < 0) {
                high = d;
            } else {
                bytes += static_cast<char>(high * 16 + d);
                high = -1;
            }
        }
        if (high >= 0)
            return fail("data has an odd number of hexadecimal digits");
        return Value(Data{std::move(bytes)});
    }

    std::optional<Value> quoted()
    {
        ++m_pos;
        std::string out;
        for (;;) {
            if (atEnd())
                return fail("a quoted string is not closed");
            const char c = peek();
            ++m_pos;
            if (c == '"')
                return Value(std::move(out));
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return fail("a quoted string is not closed");
            const char e = peek();
            ++m_pos;
            switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
            case 'u': {
                std::uint32_t cp = 0;
                int digits = 0;
                while (digits < 4 && !atEnd() && hexDigit(peek()) >= 0) {
                    cp = cp * 16 + static_cast<std::uint32_t>(hexDigit(peek()));
                    ++m_pos;
                    ++digits;
                }
                if (digits == 0)
                    return fail("\\U needs hexadecimal digits");
                appendUtf8(out, cp);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int code = e - '0';
                    for (int i = 0; i < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++i)
                        code = code * 8 + (m_text[m_pos++] - '0');
                    out += static_cast<char>(code & 0xFF);
                } else {
                    out += e;
                }
            }
        }
    }

    std::optional<Value> bare()
    {
        const std::size_t start = m_pos;
        while (!atEnd() && bareChar(peek()))
            ++m_pos;
        if (m_pos == start)
            return fail(std::string("unexpected character '") + m_text[m_pos] + "'");
        return Value(m_text.substr(start, m_pos - start));
    }
};

bool plain(const std::string& s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string quotedIfNeeded(const std::string& s)
{
    if (plain(s))
        return s;
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void append(std::string& out, const Value& value, int depth, bool top)
{
    const std::string pad(static_cast<std::size_t>(depth) * 4, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * 4, ' ');
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>)
                out += x ? "1" : "0";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                out += std::to_string(x);
            else if constexpr (std::is_same_v<T, double>)
                out += realText(x);
            else if constexpr (std::is_same_v<T, std::string>)
                out += top ? x : quotedIfNeeded(x);
            else if constexpr (std::is_same_v<T, Date>)
                out += top ? dateText(x) : "\"" + dateText(x) + "\"";
            else if constexpr (std::is_same_v<T, Data>)
                out += dataText(x);
            else if constexpr (std::is_same_v<T, Uid>)
                out += "{value = " + std::to_string(x.id) + "}";
            else if constexpr (std::is_same_v<T, Array>) {
                out += "(\n";
                for (std::size_t i = 0; i < x.size(); ++i) {
                    out += inner;
                    append(out, x[i], depth + 1, false);
                    out += i + 1 < x.size() ? ",\n" : "\n";
                }
                out += pad + ")";
            } else {
                out += "{\n";
                for (const auto* entry : sorted(x)) {
                    out += inner + quotedIfNeeded(entry->first) + " = ";
                    append(out, entry->second, depth + 1, false);
                    out += ";\n";
                }
                out += pad + "}";
            }
        },
        value.v);
}

} // namespace

OldStyleParse parseOldStyle(const std::string& text)
{
    return Parser(text).run();
}

std::string defaultsText(const Value& value)
{
    std::string out;
    append(out, value, 0, true);
    return out;
}

std::string dataText(const Data& data)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "{length = " + std::to_string(data.bytes.size()) + ", bytes = 0x";
    for (const char c : data.bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "}";
}

std::string dateText(const Date& date)
{
    // Property lists count from 2001-01-01; the C library from 1970-01-01.
    const auto unixSeconds = static_cast<std::time_t>(date.sinceReference + 978307200.0);
    std::tm tm{};
    ::gmtime_r(&unixSeconds, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

} // namespace docksim
