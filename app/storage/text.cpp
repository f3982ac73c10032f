#include "app/storage/text.h"

#include <QLocale>

#include <cmath>

namespace baylo {

QString numText(double value)
{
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
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return prefix + QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString echoOf(const QString& commandLine)
{
    constexpr int kMax = 100;
    if (commandLine.size() <= kMax)
        return commandLine;
    return commandLine.left(kMax) + QChar(0x2026);
}

} // namespace baylo
