/*
 * Translates between the rows of the Dock's settings table and the words of the command line: it
 * finds a row by name, turns typed text into a value and describes what a row accepts.
 * acceptedValues(), parseSettingValue() and valueWords() test a row in the same order, mode rule
 * first, then flag, then choices or range, so a new kind of row has to be added to all three.
 */
#include "app/cli/settingtext.h"

#include "app/storage/json.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace baylo::cli {

namespace {

bool isFlag(const DockKey& k) { return std::strcmp(k.flag, "-bool") == 0; }
bool isText(const DockKey& k) { return std::strcmp(k.flag, "-string") == 0; }

} // namespace

// The first row that matches either name wins, and case counts. The pointer leads into the table,
// so the caller does not own it; null means no such setting.
const DockKey* findSetting(const QString& name)
{
    for (const DockKey& k : dockKeys())
        if (name == QLatin1String(k.tweakKey) || name == QLatin1String(k.key))
            return &k;
    return nullptr;
}

QString acceptedValues(const DockKey& k)
{
    if (k.rule == ReadRule::mode)
        return QStringLiteral("normal or minimal");
    if (isFlag(k))
        return QStringLiteral("true or false");
    if (isText(k)) {
        QStringList values;
        for (const SettingChoice& option : k.choices)
            values.append(QLatin1String(option.value));
        // A text row needs at least one choice, as takeLast() must not be called on an empty list.
        const QString last = values.takeLast();
        return values.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    }
    if (!k.choices.empty()) {
        QStringList values;
        // Only offered choices are listed here, while numberNamed() and valueWords() take whatever
        // is not retired.
        for (const SettingChoice& option : k.choices)
            if (option.use == ChoiceUse::offered)
                values.append(
                    QStringLiteral("%1 (%2)").arg(QLatin1String(option.value), QString::fromUtf8(option.name)));
        return (k.choicesCombine ? QStringLiteral("one or a sum of ") : QStringLiteral("one of ")) +
               values.join(QStringLiteral(", "));
    }
    return QStringLiteral("a number from %1 to %2").arg(k.min).arg(k.max);
}

namespace {

// A named number typed by its names: "lock screen", "shift+command".
std::optional<double> numberNamed(const DockKey& k, const QString& lowered)
{
    qint64 sum = 0;
    // Without combining, a plus sign is just part of the name.
    const QStringList parts = k.choicesCombine ? lowered.split(QLatin1Char('+')) : QStringList{lowered};
    for (const QString& part : parts) {
        const auto found = std::find_if(k.choices.begin(), k.choices.end(), [&](const SettingChoice& c) {
            return c.use != ChoiceUse::retired && QString::fromUtf8(c.name).toLower() == part.trimmed();
        });
        if (found == k.choices.end())
            return std::nullopt;
        // Combined as bits, so a repeated name changes nothing: names worth 2 and 4 give 6, and 2
        // twice stays 2.
        sum |= QByteArray(found->value).toLongLong();
    }
    return double(sum);
}

} // namespace

ParsedValue parseSettingValue(const DockKey& k, const QString& text)
{
    // Only the typed text is lowered, so the values of a text row must be lower case in the table
    // to match.
    const QString t = text.trimmed().toLower();
    const auto refused = [&] {
        return ParsedValue{
            {}, QStringLiteral("%1 takes %2, not \"%3\"").arg(QLatin1String(k.tweakKey), acceptedValues(k), text)};
    };
    if (k.rule == ReadRule::mode) {
        if (t == QLatin1String("normal") || t == QLatin1String("minimal"))
            return {t, {}};
        return refused();
    }
    if (isFlag(k)) {
        for (const char* yes : {"true", "yes", "on", "1"})
            if (t == QLatin1String(yes))
                return {true, {}};
        for (const char* no : {"false", "no", "off", "0"})
            if (t == QLatin1String(no))
                return {false, {}};
        return refused();
    }
    if (isText(k)) {
        for (const SettingChoice& option : k.choices)
            if (t == QLatin1String(option.value))
                return {t, {}};
        return refused();
    }
    bool ok = false;
    double number = t.toDouble(&ok);
    if (!ok && !k.choices.empty())
        if (const auto named = numberNamed(k, t)) {
            number = *named;
            ok = true;
        }
    // A number found by name passes the same check as a typed one.
    if (!ok || !settingValueProblem(k, number).isEmpty())
        return refused();
    return {number, {}};
}

QStringList valueWords(const DockKey& k)
{
    if (k.rule == ReadRule::mode)
        return {QStringLiteral("normal"), QStringLiteral("minimal")};
    if (isFlag(k))
        return {QStringLiteral("true"), QStringLiteral("false")};
    // A number without choices leaves this list empty.
    QStringList words;
    for (const SettingChoice& option : k.choices)
        if (option.use != ChoiceUse::retired)
            words.append(QLatin1String(option.value));
    return words;
}

QString valueText(const Tweaks& value)
{
    // Encoded as JSON, a string would come out in quotes.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(encodeJson(value));
}

} // namespace baylo::cli
