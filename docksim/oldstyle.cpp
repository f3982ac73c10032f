/*
 * Turns old-style property-list text into a Value, and prints a Value back as text. The reading
 * half is a recursive-descent parser: run() asks value() for one value, value() picks a reader by
 * the next character, and dict() and array() come back to value() for what they hold. The readers
 * share one position in the text and report trouble through fail(), while empty optionals travel
 * up to run(). The printing half is append(), which recurses through collections and leaves
 * strings to quotedIfNeeded(), dates to dateText() and data to dataText(); the last two can also
 * be called on their own.
 */
#include "docksim/oldstyle.h"

#include "docksim/numbers.h"

#include <cstdio>
#include <ctime>

namespace docksim {

namespace {

// Nesting deeper than this is refused rather than risking the stack.
constexpr int maxDepth = 200;

// The characters a string may hold without quotes on input. The slash is among them, so a//b is
// one string; two slashes start a comment just where skipSpace() meets them, between tokens.
bool bareChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_$+/:.-").find(c) != std::string_view::npos;
}

// Picks one to four bytes by the size of the code point: the lead byte carries the top bits and
// the length mark, each later byte six bits under 0x80. 0xE9 takes two: 0xE9 >> 6 is 3, giving
// 0xC3, and the low six bits, 0x29, give 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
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
        // Space and comments may follow the value. An unterminated comment there fails the whole
        // parse, although a value was read.
        if (v && !skipSpace())
            v.reset();
        if (v && m_pos != m_text.size())
            fail("unexpected text after the value");
        // The message decides the outcome: once it is set, a value already read is dropped, so the
        // result carries either a value or an error.
        if (!m_error.empty()) {
            result.error = m_error;
            return result;
        }
        result.value = std::move(v);
        return result;
    }

private:
    // A reference, so the text has to outlive the parser; parseOldStyle() creates and runs it
    // within one expression.
    const std::string& m_text;
    // Index of the next unread byte. peek() needs it to lie inside the text, so atEnd() is asked
    // first.
    std::size_t m_pos = 0;
    std::string m_error;

    // Returns an empty optional so that a reader can report and leave in one statement. A message
    // already set is kept. Positions count from 1: in {a=1} the missing semicolon is noticed at
    // index 4 and reported as character 5.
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

    // Reads one value, skipping space before it. The depth counts the enclosing collections: the
    // outermost value has 0, and dict() and array() pass one more to what they hold. With the
    // limit of 200, a value inside 200 collections is read and one inside 201 is refused.
    std::optional<Value> value(int depth)
    {
        if (depth > maxDepth)
            return fail("nested too deeply");
        if (!skipSpace())
            return std::nullopt;
        // bare() names the current character in its message, so the end of the text has to be
        // ruled out before the switch.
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
        // Whatever opens no other form is tried as a bare string; bare() itself refuses a
        // character such as ; or ).
        default:
            return bare();
        }
    }

    // Called on the opening brace. Each round takes a key, =, a value and ;, and the semicolon is
    // required after the last entry too. Keys come from quoted() or bare(), which yield strings,
    // so the key can be taken as a string without a type check.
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
            // A comma before the closing parenthesis is accepted: (a,) goes round once more, meets
            // ) and gives one item. In (,a) the comma stands where a value is expected, and bare()
            // refuses it.
            if (peek() == ',')
                ++m_pos;
            else if (peek() != ')')
                return fail("expected , or ) in an array");
        }
    }

    // Takes hexadecimal digits in pairs, high half first. In <0fa1> the 0 waits in high until f
    // makes 0x0f, then a and 1 make 0xa1. Blanks, tabs and line ends may stand anywhere, even
    // inside a pair, but comments are not recognised, as skipSpace() is not used here.
    std::optional<Value> data()
    {
        ++m_pos;
        std::string bytes;
        // Minus one means that no half byte is waiting; 0 could not say so, being a digit itself.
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

    // Called on the opening quote. Bytes are copied as they come, so UTF-8 text and line breaks
    // pass through unchanged; a backslash starts an escape.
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
                std::optional<std::uint32_t> cp = unit();
                if (!cp)
                    return fail("\\U needs hexadecimal digits");
                // A pair of UTF-16 surrogates stands for one character beyond the first plane.
                if (*cp >= 0xD800 && *cp < 0xDC00 && m_text.compare(m_pos, 2, "\\U") == 0) {
                    // The second escape is read on trial. D83D and DE00 give 0x10000 + (0x3D <<
                    // 10) + 0x200 = 0x1F600. If no low surrogate follows, the position goes back,
                    // and the next round reads that escape on its own.
                    const std::size_t back = m_pos;
                    m_pos += 2;
                    const std::optional<std::uint32_t> low = unit();
                    if (low && *low >= 0xDC00 && *low < 0xE000)
                        cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                    else
                        m_pos = back;
                }
                appendUtf8(out, *cp);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // One to three octal digits: \101 is 1, then 1 * 8 + 0 = 8, then 8 * 8 + 1 =
                    // 65, the letter A. Three digits can reach 511, so the low eight bits are
                    // kept.
                    int code = e - '0';
                    for (int i = 0; i < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++i)
                        code = code * 8 + (m_text[m_pos++] - '0');
                    out += static_cast<char>(code & 0xFF);
                } else {
                    // An escaped quote or backslash stands for itself, and so does a character
                    // that has no meaning as an escape.
                    out += e;
                }
            }
        }
    }

    // Up to four hexadecimal digits after \\U.
    std::optional<std::uint32_t> unit()
    {
        std::uint32_t cp = 0;
        int digits = 0;
        // Stops at the first character that is not a hexadecimal digit, so \Ue9 before a blank is
        // 0xE9. No digit at all gives nothing, which quoted() turns into an error.
        while (digits < 4 && !atEnd() && hexDigit(peek()) >= 0) {
            cp = cp * 16 + static_cast<std::uint32_t>(hexDigit(peek()));
            ++m_pos;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return cp;
    }

    // Takes the longest run of bare characters. An empty run means that the current character fits
    // no form; value() and dict() call this before the end of the text, so that character exists
    // and can be named.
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

// Stricter than bareChar(): com.apple.dock can be read bare but is printed in quotes. An empty
// string is not plain either, so it prints as a pair of quotes instead of vanishing.
bool plain(const std::string& s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::uint32_t nextCodePoint(const std::string& s, std::size_t& i)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
    const unsigned char lead = byte(i);
    // The lead byte tells how many bytes follow. Those from 0x80 to 0xC1 and from 0xF8 up start no
    // sequence and give 0, so they are returned as they are.
    const int extra = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return lead;
    }
    // The shifted mask leaves the payload bits of the lead byte. For E2 82 AC, extra is 2 and 0xE2
    // & 0x0F is 2; the two rounds then give 0x82 and 0x20AC.
    std::uint32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
            // A broken sequence uses up just its lead byte, so the bytes after it are looked at
            // afresh.
            ++i;
            return lead;
        }
        cp = (cp << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Padding to four digits makes 0xE9 come out as \U00e9, so a letter or digit after it cannot be
// read as part of the number.
void appendEscape(std::string& out, std::uint32_t unit)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\U%04x", unit);
    out += buf;
}

// Quoted unless plain letters and digits; characters outside ASCII as \Uxxxx (UTF-16 units).
std::string quotedIfNeeded(const std::string& s)
{
    if (plain(s))
        return s;
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // nextCodePoint() moves i past the whole sequence, hence the continue before the ++i
            // that serves ASCII.
            const std::uint32_t cp = nextCodePoint(s, i);
            if (cp >= 0x10000) {
                // Splits the code point into the surrogate pair that quoted() joins again: 0x1F600
                // - 0x10000 is 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits
                // 0x200 give DE00.
                appendEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
                appendEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                appendEscape(out, cp);
            }
            continue;
        }
        ++i;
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
                // Three octal digits in full keep a digit that follows in the text out of the
                // escape: byte 1 before the character 2 becomes \0012, whereas \12 would read back
                // as a line feed.
                std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// The description form of the real tool: a collection opens after the indent of its own level,
// so a nested one stands after "key = " with that indent again ("persistent-apps" =     ( …),
// and its entries are one level deeper. Numbers and dates inside a collection are quoted like
// strings: "0.5", "-1".
void append(std::string& out, const Value& value, int depth, bool top)
{
    // The brackets stand at pad and the entries at inner. The opening bracket writes its pad after
    // whatever the caller has put on the line: an array in a top-level dictionary follows four
    // blanks, the key and = with four blanks more.
    const std::string pad(static_cast<std::size_t>(depth) * 4, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * 4, ' ');
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Numbers become text first and then share the rule for strings, so inside a
            // collection 5 stays bare and -1 is quoted for its hyphen. A date holds blanks and
            // colons, so it is quoted there without asking.
            if constexpr (std::is_same_v<T, bool>)
                out += x ? "1" : "0";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                out += top ? std::to_string(x) : quotedIfNeeded(std::to_string(x));
            else if constexpr (std::is_same_v<T, double>)
                out += top ? realText(x) : quotedIfNeeded(realText(x));
            else if constexpr (std::is_same_v<T, std::string>)
                out += top ? x : quotedIfNeeded(x);
            else if constexpr (std::is_same_v<T, Date>)
                out += top ? dateText(x) : "\"" + dateText(x) + "\"";
            else if constexpr (std::is_same_v<T, Data>)
                out += dataText(x);
            else if constexpr (std::is_same_v<T, Uid>)
                out += "{value = " + std::to_string(x.id) + "}";
            else if constexpr (std::is_same_v<T, Array>) {
                out += pad + "(\n";
                for (std::size_t i = 0; i < x.size(); ++i) {
                    out += inner;
                    append(out, x[i], depth + 1, false);
                    out += i + 1 < x.size() ? ",\n" : "\n";
                }
                out += pad + ")";
            } else {
                out += pad + "{\n";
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
    const std::string& b = data.bytes;
    std::string out = "{length = " + std::to_string(b.size()) + ", bytes = 0x";
    const auto hex = [&](std::size_t from, std::size_t to, bool grouped) {
        for (std::size_t i = from; i < to; ++i) {
            // Unsigned, because where char is signed a byte from 0x80 up would be negative and
            // index in front of digits.
            const auto byte = static_cast<unsigned char>(b[i]);
            out += digits[byte >> 4];
            out += digits[byte & 15];
            // Counts from the start of the run, so the last eight bytes are grouped from their own
            // first byte whatever the length. A blank follows the last group as well.
            if (grouped && (i - from) % 4 == 3)
                out += ' ';
        }
    };
    // Longer data shows its first 16 and last 8 bytes in groups of four.
    if (b.size() <= 24) {
        hex(0, b.size(), false);
    } else {
        // Past 24 bytes, which is 16 + 8, the two runs cannot overlap and at least one byte is
        // left out.
        hex(0, 16, true);
        out += "... ";
        hex(b.size() - 8, b.size(), true);
    }
    return out + "}";
}

std::string dateText(const Date& date)
{
    // Property lists count from 2001-01-01; the C library from 1970-01-01.
    const auto unixSeconds = static_cast<std::time_t>(date.sinceReference + 978307200.0);
    // The cast has dropped any fraction of a second. gmtime_r gives UTC whatever the local time
    // zone, which the fixed +0000 relies on: 0 seconds since the reference prints as 2001-01-01
    // 00:00:00 +0000.
    std::tm tm{};
    ::gmtime_r(&unixSeconds, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

} // namespace docksim
