#include "app/dock/dockkeys.h"

#include "app/storage/text.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>
#include <type_traits>

namespace baylo {

namespace {

QString choice(const QString& out, std::initializer_list<const char*> allowed)
{
    for (const char* a : allowed)
        if (out == QLatin1String(a))
            return out;
    return QString::fromLatin1(*allowed.begin());
}

bool isFlag(const DockKey& k, const char* flag) { return std::strcmp(k.flag, flag) == 0; }

constexpr SettingChoice kPositionChoices[] = {{"left", "Left"}, {"bottom", "Bottom"}, {"right", "Right"}};
constexpr SettingChoice kEffectChoices[] = {{"genie", "Genie"}, {"scale", "Scale"}, {"suck", "Suck"}};

// clang-format off
const DockKey kDockKeys[] = {
    {.id = DockSetting::mode, .key = "static-only", .flag = "-bool", .defaultText = "0", .syncTag = "static",
     .tweakKey = "mode", .rule = ReadRule::mode, .member = {}, 
     .writerTag = nullptr, .writerSetsField = false, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = -1,
     .editOrder = 0,
     .label = "Mode"},
    {.id = DockSetting::showHidden, .key = "showhidden", .flag = "-bool", .defaultText = "0", .syncTag = "hidden",
     .tweakKey = "showHidden", .rule = ReadRule::isOne, .member = &DockSettings::showHidden,
     .writerTag = "hid", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 0, .editOrder = 3,
     .label = "Highlight hidden apps"},
    {.id = DockSetting::autohideOn, .key = "autohide", .flag = "-bool", .defaultText = "0", .syncTag = "ah",
     .tweakKey = "autohideOn", .rule = ReadRule::isOne, .member = &DockSettings::autohideOn,
     .writerTag = "ah", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 1, .editOrder = 4,
     .label = "Enable auto-hide"},
    {.id = DockSetting::ahSpeed, .key = "autohide-time-modifier", .flag = "-float", .defaultText = "1",
     .syncTag = "ahspd", .tweakKey = "ahSpeed", .rule = ReadRule::number, .member = &DockSettings::ahSpeed,
     .writerTag = "ahs", .writerSetsField = false, .writeDecimals = 1,
     .snapDecimals = -1, .loadOrder = 2, .editOrder = 5, .resetTag = "rAHS", .resetToast = "Speed reset",
     .label = "Animation speed", .min = 0, .max = 3},
    {.id = DockSetting::effect, .key = "mineffect", .flag = "-string", .defaultText = "genie", .syncTag = "eff",
     .tweakKey = "effect", .rule = ReadRule::effect, .member = &DockSettings::effect,
     .writerTag = "eff", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 7, .editOrder = 2,
     .label = "Minimize effect", .choices = kEffectChoices},
    {.id = DockSetting::pos, .key = "orientation", .flag = "-string", .defaultText = "bottom", .syncTag = "pos",
     .tweakKey = "pos", .rule = ReadRule::position, .member = &DockSettings::pos,
     .writerTag = "pos", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 8, .editOrder = 1,
     .label = "Position on screen", .choices = kPositionChoices},
    {.id = DockSetting::showRecents, .key = "show-recents", .flag = "-bool", .defaultText = "1", .syncTag = "rec",
     .tweakKey = "showRecents", .rule = ReadRule::notZero, .member = &DockSettings::showRecents,
     .writerTag = "rec", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 9, .editOrder = 7,
     .label = "Recent applications"},
    {.id = DockSetting::showIndicators, .key = "show-process-indicators", .flag = "-bool", .defaultText = "1",
     .syncTag = "ind", .tweakKey = "showIndicators", .rule = ReadRule::notZero,
     .member = &DockSettings::showIndicators, .writerTag = "ind",
     .writerSetsField = true, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 10, .editOrder = 8,
     .label = "Running indicators"},
    {.id = DockSetting::minimizeToApp, .key = "minimize-to-application", .flag = "-bool", .defaultText = "0",
     .syncTag = "mapp", .tweakKey = "minimizeToApp", .rule = ReadRule::isOne,
     .member = &DockSettings::minimizeToApp, .writerTag = "mapp",
     .writerSetsField = true, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 11, .editOrder = 9,
     .label = "Minimise into icon"},
    {.id = DockSetting::size, .key = "tilesize", .flag = "-int", .defaultText = "48", .syncTag = "sz",
     .tweakKey = "size", .rule = ReadRule::number, .member = &DockSettings::size,
     .writerTag = "sz", .writerSetsField = false, .writeDecimals = 0,
     .snapDecimals = 0, .loadOrder = 12, .editOrder = 11,
     .label = "Icon size", .min = 16, .max = 128},
    {.id = DockSetting::magnification, .key = "magnification", .flag = "-bool", .defaultText = "0", .syncTag = "mag",
     .tweakKey = "magnification", .rule = ReadRule::isOne, .member = &DockSettings::magnification,
     .writerTag = "mag", .writerSetsField = true,
     .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 13, .editOrder = 10,
     .label = "Magnification"},
    {.id = DockSetting::magSize, .key = "largesize", .flag = "-int", .defaultText = "128", .syncTag = "mgsz",
     .tweakKey = "magSize", .rule = ReadRule::number, .member = &DockSettings::magSize,
     .writerTag = "mgsz", .writerSetsField = false, .writeDecimals = 0,
     .snapDecimals = 0, .loadOrder = 14, .editOrder = 12,
     .label = "Magnified size", .min = 16, .max = 256},
    {.id = DockSetting::ahDelay, .key = "autohide-delay", .flag = "-float", .defaultText = "0.2", .syncTag = "ahdly",
     .tweakKey = "ahDelay", .rule = ReadRule::number, .member = &DockSettings::ahDelay,
     .writerTag = "ahd", .writerSetsField = true, .writeDecimals = 2,
     .snapDecimals = 2, .loadOrder = 3, .editOrder = 6, .resetTag = "rAHD", .resetToast = "Delay reset",
     .label = "Show delay", .min = 0, .max = 1},
    {.id = DockSetting::scrollToOpen, .key = "scroll-to-open", .flag = "-bool", .defaultText = "0", .syncTag = "s2o",
     .tweakKey = "scrollToOpen", .rule = ReadRule::isOne, .member = &DockSettings::scrollToOpen,
     .writerTag = "s2o", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 4, .editOrder = 13,
     .label = "Scroll to open"},
    {.id = DockSetting::springLoad, .key = "enable-spring-load-actions-on-all-items", .flag = "-bool",
     .defaultText = "0", .syncTag = "spld", .tweakKey = "springLoad", .rule = ReadRule::isOne,
     .member = &DockSettings::springLoad, .writerTag = "spld",
     .writerSetsField = true, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 5, .editOrder = 14,
     .label = "Spring loading"},
    {.id = DockSetting::groupWindows, .key = "expose-group-apps", .flag = "-bool", .defaultText = "0",
     .syncTag = "grpw", .tweakKey = "groupWindows", .rule = ReadRule::isOne, .member = &DockSettings::groupWindows,
     .writerTag = "grpw", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 6, .editOrder = 15,
     .label = "Group windows by app"},
};
// clang-format on

static_assert(std::size(kDockKeys) == std::size_t(kDockSettingCount));

} // namespace

std::span<const DockKey> dockKeys() { return kDockKeys; }

const DockKey& dockKey(DockSetting id) { return kDockKeys[int(id)]; }

DockSettings::DockSettings()
{
    for (const DockKey& k : kDockKeys)
        setSettingValue(*this, k, fieldValue(k, QString::fromLatin1(k.defaultText)));
}

QVariant settingValue(const DockSettings& settings, const DockKey& k)
{
    return std::visit(
        [&](auto member) -> QVariant {
            if constexpr (std::is_same_v<decltype(member), std::monostate>)
                return {};
            else
                return settings.*member;
        },
        k.member);
}

bool setSettingValue(DockSettings& settings, const DockKey& k, const QVariant& value)
{
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), std::monostate>) {
                return false;
            } else {
                using Value = std::remove_reference_t<decltype(settings.*member)>;
                const Value v = value.value<Value>();
                if (settings.*member == v)
                    return false;
                settings.*member = v;
                return true;
            }
        },
        k.member);
}

QString readCommand(const DockKey& k)
{
    return QStringLiteral("defaults read com.apple.dock ") + QLatin1String(k.key) +
           QStringLiteral(" 2>/dev/null||echo '") + QLatin1String(k.defaultText) + QLatin1Char('\'');
}

namespace {

// A real the Dock keeps in 4 bytes (System Settings writes 0.05 so) is printed with the digits of its
// 8-byte widening, 0.05000000074505806: the value meant is the shortest text of the 4-byte one.
double asStored(double v)
{
    const auto narrow = static_cast<float>(v);
    if (static_cast<double>(narrow) != v)
        return v;
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), narrow);
    if (error != std::errc())
        return v;
    double shortest = v;
    std::from_chars(text.data(), end, shortest);
    return shortest;
}

} // namespace

QVariant fieldValue(const DockKey& k, const QString& out)
{
    switch (k.rule) {
    case ReadRule::mode:
        return QVariant::fromValue(out == QLatin1String("1") ? Mode::minimal : Mode::normal);
    case ReadRule::isOne:
        return out == QLatin1String("1");
    case ReadRule::notZero:
        return out != QLatin1String("0");
    case ReadRule::number: {
        bool ok = false;
        const double v = out.toDouble(&ok);
        // "nan", "inf" and 1e300 parse, but no Dock setting holds them, and the sizes become 64-bit whole
        // numbers (snapshot, writers), where a value past ±2^63 has no defined conversion.
        const bool usable = ok && std::isfinite(v) && std::fabs(v) < 9223372036854775808.0;
        return usable ? asStored(v) : QString::fromLatin1(k.defaultText).toDouble();
    }
    case ReadRule::effect:
        return choice(out, {"genie", "scale", "suck"});
    case ReadRule::position:
        return choice(out, {"bottom", "left", "right"});
    }
    return {};
}

QVariant writtenValue(const DockKey& k, const QVariant& value)
{
    if (isFlag(k, "-int"))
        return roundHalfAway(value.toDouble());
    if (isFlag(k, "-float"))
        return roundHalfAway(value.toDouble(), k.writeDecimals);
    return value;
}

QString writeArgs(const DockKey& k, const QVariant& value)
{
    const QVariant v = writtenValue(k, value);
    QString text;
    if (isFlag(k, "-bool"))
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (isFlag(k, "-int"))
        text = QString::number(qint64(v.toDouble()));
    else if (isFlag(k, "-float"))
        text = numText(v.toDouble());
    else
        text = shellWord(v.toString()); // the known choices stay as they are; anything else one literal word
    return QLatin1String(k.key) + QLatin1Char(' ') + QLatin1String(k.flag) + QLatin1Char(' ') + text;
}

Tweaks tweakValue(const DockKey& k, const QVariant& field)
{
    if (k.rule == ReadRule::mode)
        return modeText(field.value<Mode>()).toStdString();
    switch (field.typeId()) {
    case QMetaType::Bool:
        return field.toBool();
    case QMetaType::Double:
        if (k.snapDecimals == 0)
            return std::int64_t(roundHalfAway(field.toDouble()));
        if (k.snapDecimals > 0)
            return roundHalfAway(field.toDouble(), k.snapDecimals);
        return field.toDouble();
    default:
        return field.toString().toStdString();
    }
}

QString historyValueText(const DockKey& k, const QVariant& value)
{
    if (k.rule == ReadRule::mode)
        return value.toString();
    const Tweaks v = tweakValue(k, value);
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("On") : QStringLiteral("Off");
    if (v.is_number_integer())
        return QString::number(v.get<std::int64_t>());
    if (v.is_number())
        return numText(v.get<double>());
    const QString text = QString::fromStdString(v.get<std::string>());
    for (const SettingChoice& c : k.choices)
        if (text == QLatin1String(c.value))
            return QString::fromUtf8(c.name);
    return text;
}

QString changeLabel(const DockKey& k, const QVariant& before, const QVariant& after)
{
    return QString::fromUtf8(k.label) + QLatin1Char(' ') + historyValueText(k, before) + QStringLiteral(" → ") +
           historyValueText(k, after);
}

QString settingValueProblem(const DockKey& k, const QVariant& value)
{
    if (k.rule == ReadRule::mode || isFlag(k, "-bool"))
        return {};
    if (isFlag(k, "-string")) {
        const QString text = value.toString();
        if (k.choices.empty())
            return {};
        for (const SettingChoice& c : k.choices)
            if (text == QLatin1String(c.value))
                return {};
        QStringList known;
        for (const SettingChoice& c : k.choices)
            known.append(QLatin1String(c.value));
        return QStringLiteral("%1 must be one of %2, not \"%3\"")
            .arg(QLatin1String(k.tweakKey), known.join(QStringLiteral(", ")), text);
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < k.min || number > k.max)
        return QStringLiteral("%1 must be a number from %2 to %3, not %4")
            .arg(QLatin1String(k.tweakKey))
            .arg(k.min)
            .arg(k.max)
            .arg(value.toString());
    return {};
}

QString modeText(Mode mode) { return mode == Mode::minimal ? QStringLiteral("minimal") : QStringLiteral("normal"); }

} // namespace baylo
