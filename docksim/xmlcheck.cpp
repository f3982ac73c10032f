/*
 * Checks a property list by walking its text once with a single cursor, without building a tree,
 * and returns the first problem found. run passes the prolog and hands the top element to element,
 * which calls content for containers, and content calls element again for each child. Leaves go
 * through text and closeTag. The methods share m_pos and m_error: a failure stores its message and
 * the bool methods return false until run is reached. Messages take their line number from the
 * cursor, so where it stands at a failure matters.
 */
#include "docksim/xmlcheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace docksim {

namespace {

// Good for one run: neither the cursor nor the error is reset at its start. It holds the text by
// reference, so the string must outlive it.
class Checker {
public:
    explicit Checker(const std::string& xml)
        : m_text(xml)
    {
    }

    std::optional<std::string> run()
    {
        // A byte-order mark is not part of the document.
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_pos = 3;
        while (!m_error) {
            skipSpace();
            // Two characters are needed because the one after '<' is read below. Empty or blank
            // input ends here.
            if (m_pos + 1 >= m_text.size())
                return fail("No XML content found");
            if (m_text[m_pos] != '<')
                return fail("Unexpected character " + std::string(1, m_text[m_pos]) + " at line " + line());
            const char next = m_text[m_pos + 1];
            if (next == '!') {
                m_pos += 2;
                // The cursor is at most at the end of the text here, thanks to the length test
                // above; compare would throw for a start beyond it.
                if (m_text.compare(m_pos, 2, "--") == 0)
                    skipComment();
                else
                    skipPast(">");
            } else if (next == '?') {
                m_pos += 2;
                skipPast("?>");
            } else {
                ++m_pos;
                // The result can be ignored because a failure is also in m_error.
                element(nullptr);
                // Whatever follows the one top element is not read, as by the system's parser.
                return m_error;
            }
        }
        return m_error;
    }

private:
    const std::string& m_text;
    // The next unread character; equal to the text's size once everything is read.
    std::size_t m_pos = 0;
    std::optional<std::string> m_error;

    // Keeps the first message, so an enclosing element that fails because its child did cannot
    // replace the more exact one. The returned optional is never empty, so "return !fail(...)" in
    // the bool methods records the problem and returns false.
    std::optional<std::string> fail(const std::string& message)
    {
        if (!m_error)
            m_error = message;
        return m_error;
    }

    // Counts the newlines before the cursor: after two of them the result is 3. The count starts
    // from the top of the text each time.
    [[nodiscard]] std::string line() const
    {
        const auto end = m_text.begin() + static_cast<std::ptrdiff_t>(std::min(m_pos, m_text.size()));
        return std::to_string(std::count(m_text.begin(), end, '\n') + 1);
    }

    [[nodiscard]] bool atEnd() const { return m_pos >= m_text.size(); }

    void skipSpace()
    {
        while (!atEnd() && std::string_view(" \t\r\n").find(m_text[m_pos]) != std::string_view::npos)
            ++m_pos;
    }

    // Leaves the cursor just after the end mark, or at the end of the text when there is none.
    void skipPast(std::string_view end)
    {
        const std::size_t at = m_text.find(end, m_pos);
        if (at == std::string::npos) {
            m_pos = m_text.size();
            fail("Encountered unexpected EOF");
            return;
        }
        m_pos = at + end.size();
    }

    void skipComment()
    {
        // Taken before the search, because a failure moves the cursor to the end of the text and
        // the message would name the last line.
        const std::string started = line();
        const std::size_t at = m_text.find("-->", m_pos + 2);
        if (at == std::string::npos) {
            m_pos = m_text.size();
            fail("Unterminated comment started on line " + started);
            return;
        }
        m_pos = at + 3;
    }

    // The next value inside a container: false at its close tag (left unread) or on an error.
    bool content(bool* isKey)
    {
        // Goes round again after a comment or processing instruction, so callers see just values,
        // a close tag or an error.
        for (;;) {
            skipSpace();
            if (atEnd()) {
                fail("Encountered unexpected EOF");
                return false;
            }
            if (m_text[m_pos] != '<') {
                fail("Encountered unexpected character " + std::string(1, m_text[m_pos]) + " at line " + line());
                return false;
            }
            if (m_pos + 1 >= m_text.size()) {
                fail("Encountered unexpected EOF");
                return false;
            }
            const char next = m_text[m_pos + 1];
            // No error is set here, so a caller tells the regular end of a container from a
            // failure by looking at m_error.
            if (next == '/')
                return false;
            if (next == '!' && m_text.compare(m_pos + 2, 2, "--") == 0) {
                m_pos += 4;
                skipComment();
                if (m_error)
                    return false;
                continue;
            }
            if (next == '?') {
                m_pos += 2;
                skipPast("?>");
                if (m_error)
                    return false;
                continue;
            }
            // A CDATA section directly inside a container also ends here; it is accepted only as
            // part of a leaf's text.
            if (next == '!') {
                fail("Encountered unexpected markup on line " + line());
                return false;
            }
            // element expects the cursor on the first character of the name.
            ++m_pos;
            return element(isKey);
        }
    }

    bool closeTag(std::string_view tag)
    {
        // The 3 covers "</" and ">", so "dict" needs at least 7 characters. This keeps the reads
        // below inside the text, and the min keeps the unsigned subtraction from wrapping round.
        if (m_text.size() - std::min(m_pos, m_text.size()) < tag.size() + 3)
            return !fail("Encountered unexpected EOF");
        // The cursor moves on only when '<' matched, so the message names whichever of the two
        // characters was wrong.
        if (m_text[m_pos] != '<' || m_text[++m_pos] != '/')
            return !fail("Encountered unexpected character " + std::string(1, m_text[m_pos]) + " on line " + line() +
                         " while looking for close tag");
        ++m_pos;
        // Compares just the tag's own length; a longer name such as "dictx" passes here and fails
        // at the '>' test. Space before the '>' is allowed.
        if (m_text.compare(m_pos, tag.size(), tag) != 0)
            return !fail("Close tag on line " + line() + " does not match open tag " + std::string(tag));
        m_pos += tag.size();
        skipSpace();
        if (atEnd())
            return !fail("Encountered unexpected EOF");
        if (m_text[m_pos] != '>')
            return !fail("Encountered unexpected character " + std::string(1, m_text[m_pos]) + " on line " + line() +
                         " while looking for close tag");
        ++m_pos;
        return true;
    }

    // Text up to the next tag; CDATA sections and entities are part of it. Nothing on an error.
    std::optional<std::string> text()
    {
        std::string out;
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c == '<') {
                if (m_text.compare(m_pos, 9, "<![CDATA[") != 0)
                    return out;
                // 9 is the length of the opening "<![CDATA[" and 3 that of the closing "]]>"; what
                // lies between is copied as it is, including any '<' or '&'.
                const std::size_t end = m_text.find("]]>", m_pos + 9);
                if (end == std::string::npos) {
                    fail("Could not find end of CDSect starting on line " + line());
                    return std::nullopt;
                }
                out.append(m_text, m_pos + 9, end - m_pos - 9);
                m_pos = end + 3;
            } else if (c == '&') {
                const std::size_t semi = m_text.find(';', m_pos);
                // Without a semicolon the name stays empty and is refused as unknown, so semi is a
                // real position when the cursor moves past it.
                const std::string name =
                    semi == std::string::npos ? std::string() : m_text.substr(m_pos + 1, semi - m_pos - 1);
                const bool known = name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot" ||
                                   (name.size() > 1 && name[0] == '#');
                if (!known) {
                    fail("Encountered unknown ampersand-escape sequence at line " + line());
                    return std::nullopt;
                }
                // The text of keys and strings is thrown away after the check, so a '?' stands in
                // for the decoded character.
                out += '?';
                m_pos = semi + 1;
            } else {
                out += c;
                ++m_pos;
            }
        }
        // Text has to be ended by a tag, so running out of input is an error even when the text
        // itself was fine.
        fail("Encountered unexpected EOF");
        return std::nullopt;
    }

    // Takes an optional minus and a year of one or more digits, then compares the rest with a
    // fixed shape. In "2024-01-31T12:00:00Z" the loop eats 2024 and the remaining 16 characters
    // must fit.
    static bool isDate(const std::string& s)
    {
        // YYYY-MM-DDTHH:MM:SSZ
        std::size_t i = s.starts_with("-") ? 1 : 0;
        const std::size_t yearStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == yearStart)
            return false;
        const std::string_view rest(s.data() + i, s.size() - i);
        // A '0' stands for any digit and the other characters must match exactly. Only the form is
        // checked, so a month of 99 passes.
        static constexpr std::string_view shape = "-00-00T00:00:00Z";
        if (rest.size() != shape.size())
            return false;
        for (std::size_t k = 0; k < shape.size(); ++k)
            if (shape[k] == '0' ? !(rest[k] >= '0' && rest[k] <= '9') : rest[k] != shape[k])
                return false;
        return true;
    }

    static bool isReal(const std::string& s)
    {
        std::string lowered;
        for (const char c : s)
            lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (const char* special : {"nan", "inf", "+inf", "-inf", "infinity", "+infinity", "-infinity"})
            if (lowered == special)
                return true;
        // strtod skips leading space by itself, and for an empty string it stops at the start,
        // which is also the end, so both would pass the test below.
        if (s.empty() || s.find_first_of(" \t\r\n") != std::string::npos)
            return false;
        char* end = nullptr;
        (void)std::strtod(s.c_str(), &end);
        // The whole text must be consumed: "1.5" passes, while "1.5x" stops at the x.
        return end == s.c_str() + s.size();
    }

    // Returns the message rather than storing it; element hands it to fail. Leading space, one
    // sign and a 0x prefix are accepted, in that order, so " -0x1F" passes. The size of the number
    // is not checked.
    std::optional<std::string> integerProblem(const std::string& s)
    {
        std::size_t i = 0;
        while (i < s.size() && std::string_view(" \t\r\n").find(s[i]) != std::string_view::npos)
            ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        const bool hex = s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0;
        if (hex)
            i += 2;
        // Reached with nothing left for empty or blank text, and also for a lone sign or a bare
        // "0x".
        if (i == s.size())
            return "Encountered empty <integer> on line " + line();
        // Space after the digits is not skipped, so "12 " is refused for its character 0x20.
        // Without the prefix, "1F" gets the hex digit message and "1g" the unknown character one.
        for (; i < s.size(); ++i) {
            const char c = s[i];
            const bool digit = c >= '0' && c <= '9';
            const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!digit && !(hex && hexDigit)) {
                if (hexDigit)
                    return "Hex digit in non-hex <integer> on line " + line();
                char buf[64];
                // The cast keeps a byte above 0x7f from being printed as a sign-extended number,
                // such as 0xffffffe9 for 0xe9.
                std::snprintf(buf, sizeof buf, "Unknown character '%c' (0x%x) in <integer> on line ", c,
                              static_cast<unsigned char>(c));
                return buf + line();
            }
        }
        return std::nullopt;
    }

    // One element whose '<' has been read. Depth is bounded by the nesting check before this runs.
    bool element(bool* isKey)
    {
        // Cleared first, so every element other than a key, and every malformed tag, reports
        // itself as no key.
        if (isKey)
            *isKey = false;
        // Start of the tag's name; the cursor returns here when a message should name the line
        // where the tag begins.
        const std::size_t marker = m_pos;
        std::size_t nameLength = std::string::npos;
        while (!atEnd() && m_text[m_pos] != '>') {
            // The name ends at the first space and the rest of the tag is not examined, so <plist
            // version="1.0"> gives a length of 5.
            if (nameLength == std::string::npos && std::string_view(" \t\r\n").find(m_text[m_pos]) != std::string_view::npos)
                nameLength = m_pos - marker;
            ++m_pos;
        }
        if (atEnd())
            return !fail("Encountered unexpected EOF");
        const bool empty = m_text[m_pos - 1] == '/';
        // No space was met, so the scanned part may end in the slash: "true/" is 5 characters and
        // the name 4.
        if (nameLength == std::string::npos)
            nameLength = m_pos - marker - (empty ? 1 : 0);
        ++m_pos;
        if (nameLength == 0) {
            m_pos = marker;
            return !fail("Malformed tag on line " + line());
        }
        const std::string name = m_text.substr(marker, nameLength);
        if (name == "plist") {
            if (empty)
                return !fail("Encountered empty plist tag");
            if (!content(nullptr))
                return !fail("Encountered empty plist tag");
            // Looks for a second value after the first. If there is one, the cursor goes back to
            // name its line; if not, content has left it at the close tag, past any comments.
            const std::size_t save = m_pos;
            if (content(nullptr)) {
                m_pos = save;
                skipSpace();
                return !fail("Encountered unexpected element at line " + line() + " (plist can only include one object)");
            }
            return !m_error && closeTag("plist");
        }
        if (name == "array") {
            if (empty)
                return true;
            // content does the work by reading one child per call. It stops at the close tag or on
            // an error, hence the m_error test below.
            while (content(nullptr)) {
            }
            return !m_error && closeTag("array");
        }
        if (name == "dict") {
            if (empty)
                return true;
            bool gotKey = false;
            // Each round reads a key and then its value. In <dict><key>a</key></dict> the second
            // call meets the close tag and returns false, which gives the missing value message.
            // If the value itself was broken, its own message stays.
            while (content(&gotKey)) {
                if (!gotKey)
                    return !fail("Found non-key inside <dict> at line " + line());
                if (!content(nullptr))
                    return !fail("Value missing for key inside <dict> at line " + line());
            }
            return !m_error && closeTag("dict");
        }
        if (name == "key" || name == "string") {
            if (isKey)
                *isKey = name == "key";
            if (empty)
                return true;
            // Tests whether text returned a string at all; an empty one still counts as success.
            return text() && closeTag(name);
        }
        if (name == "true" || name == "false") {
            if (!empty && !closeTag(name)) {
                // The close tag must follow at once, even without space between. closeTag has
                // already stored its message, and fail would keep that one, so it is cleared
                // first.
                m_error.reset();
                return !fail("Encountered non-empty <" + name + "> on line " + line());
            }
            return true;
        }
        if (name == "data" || name == "date" || name == "real" || name == "integer") {
            // Only the short form is refused here. <data></data> passes, since the content of data
            // is not inspected, while an empty date, real or integer fails its own check below.
            if (empty)
                return !fail("Encountered empty <" + name + "> on line " + line());
            const std::optional<std::string> body = text();
            if (!body)
                return false;
            if (name == "date" && !isDate(*body))
                return !fail("Could not interpret <date> at line " + line());
            if (name == "real" && !isReal(*body))
                return !fail("Encountered misformatted real on line " + line());
            if (name == "integer")
                if (const auto problem = integerProblem(*body))
                    return !fail(*problem);
            return closeTag(name);
        }
        // Back to the start of the tag, which may span several lines, so the line reported is
        // where it begins.
        m_pos = marker;
        return !fail("Encountered unknown tag " + name + " on line " + line());
    }
};

} // namespace

// A new Checker for each call, so no position or error carries over from an earlier text.
std::optional<std::string> xmlPlistProblem(const std::string& xml)
{
    return Checker(xml).run();
}

} // namespace docksim
