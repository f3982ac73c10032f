#include "app/cli/settingtext.h"

#include "app/storage/json.h"

#include <cmath>
#include <cstring>

namespace baylo::cli {

namespace {

bool isFlag(const DockKey& k) { return std::strcmp(k.flag, "-bool") == 0; }
bool isText(const DockKey& k) { return std::strcmp(k.flag, "-string") == 0; }

} // namespace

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
        const QString last = values.takeLast();
        return values.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    }
    return QStringLiteral("a number from %1 to %2").arg(k.min).arg(k.max);
}

ParsedValue parseSettingValue(const DockKey& k, const QString& text)
{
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
    const double number = t.toDouble(&ok);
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
    QStringList words;
    if (isText(k))
        for (const SettingChoice& option : k.choices)
            words.append(QLatin1String(option.value));
    return words;
}

QString valueText(const Tweaks& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(encodeJson(value));
}

} // namespace baylo::cli
