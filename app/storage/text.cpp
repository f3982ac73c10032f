/*
 * Formats numbers, shell arguments and log text as exact strings, without shared state. shellWord
 * hands over to shellQuote unless a tilde leads, and escapeControls relies on isControlCharacter
 * to pick what it spells out.
 */
#include "app/storage/text.h"

#include <QLocale>

#include <cmath>

namespace baylo {

QString numText(double value)
{
    // Infinity and NaN leave early, or they would get ".0" appended below.
    if (!std::isfinite(value))
        return QString::number(value);
    // Fixed notation keeps exponents out of command lines; the shortest digits that read back as the
    // same double. (Not std::to_chars: Apple's C++ library has it for doubles only from macOS 13.3.)
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

double roundHalfAway(double value, int decimals)
{
    if (decimals <= 0)
        return std::round(value);
    const double scale = std::pow(10.0, decimals);
    // With two decimals, 0.125 becomes 12.5, rounds to 13 and returns as 0.13.
    return std::round(value * scale) / scale;
}

QString shellQuote(const QString& path)
{
    QString prefix;
    QString rest = path;
    if (rest.startsWith(QLatin1String("~/"))) {
        prefix = QStringLiteral("~/");
        rest = rest.mid(2);
    }
    const auto plain = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               QStringView(u"@%+=:,./_-").contains(c);
    };
    if (!rest.isEmpty() && std::all_of(rest.begin(), rest.end(), plain))
        return prefix + rest;
    if (rest.isEmpty() && !prefix.isEmpty())
        return prefix;
    QString quoted = rest;
    // A single quote cannot stand inside single quotes, so each one closes them, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'. An empty path ends up as '', which still counts
    // as an argument.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return prefix + QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellWord(const QString& value)
{
    // shellQuote would leave a leading "~/" open to expansion, so such values are quoted whole
    // here.
    if (value.startsWith(QLatin1Char('~')))
        return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("'\\''")) +
               QLatin1Char('\'');
    return shellQuote(value);
}

bool isControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

QString escapeControls(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), isControlCharacter))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControlCharacter(c))
            out += c;
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x100)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString echoOf(const QString& commandLine)
{
    constexpr int kMax = 100;
    if (commandLine.size() <= kMax)
        return commandLine;
    // The ellipsis comes on top of the limit, so a shortened line has 101 units.
    return commandLine.left(kMax) + QChar(0x2026);
}

} // namespace baylo
