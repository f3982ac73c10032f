#include "app/dock/dockkeys.h"

#include "app/dock/homestate.h"
#include "app/runner/text.h"

#include <cmath>
#include <cstring>
#include <iterator>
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

constexpr RowOption kPositions[] = {
    {"Left", nullptr, "left", 90},
    {"Bottom", nullptr, "bottom", 0},
    {"Right", nullptr, "right", -90},
};

constexpr RowOption kEffects[] = {
    {"Genie", "Classic wave", "genie", 0},
    {"Scale", "Simple scale", "scale", 0},
    {"Suck", "Hidden effect", "suck", 0},
};

constexpr EditRowOption kEditModes[] = {{"Normal", "normal"}, {"Minimal", "minimal"}};
constexpr EditRowOption kEditPositions[] = {{"←", "left"}, {"↓", "bottom"}, {"→", "right"}};
constexpr EditRowOption kEditEffects[] = {{"Genie", "genie"}, {"Scale", "scale"}, {"Suck", "suck"}};

// clang-format off
const DockKey kDockKeys[] = {
    {.id = DockSetting::mode, .key = "static-only", .flag = "-bool", .defaultText = "0", .syncTag = "static",
     .tweakKey = "mode", .rule = ReadRule::mode, .member = {}, .changed = &HomeState::modeChanged,
     .writerTag = nullptr, .writerSetsField = false, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = -1,
     .editOrder = 0,
     .edit = {.card = 0, .order = 0, .kind = EditRowKind::Segments, .name = "editMode", .label = "Mode", .width = 170, .options = kEditModes}},
    {.id = DockSetting::showHidden, .key = "showhidden", .flag = "-bool", .defaultText = "0", .syncTag = "hidden",
     .tweakKey = "showHidden", .rule = ReadRule::isOne, .member = &DockSettings::showHidden,
     .changed = &HomeState::showHiddenChanged, .writerTag = "hid", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 0, .editOrder = 3,
     .screen = {.card = RowCard::Layout, .order = 4, .kind = RowKind::Switch, .name = "hiddenAppsSwitch", .label = "Highlight hidden apps", .sublabel = "Apps hidden with ⌘H appear semi-transparent in the Dock.", .icon = "eyeOff", .tint = Tint::Purple, .rule = RowRule::Busy},
     .edit = {.card = 2, .order = 6, .kind = EditRowKind::Switch, .name = "editHidden", .label = "Dim hidden"}},
    {.id = DockSetting::autohideOn, .key = "autohide", .flag = "-bool", .defaultText = "0", .syncTag = "ah",
     .tweakKey = "autohideOn", .rule = ReadRule::isOne, .member = &DockSettings::autohideOn,
     .changed = &HomeState::autohideOnChanged, .writerTag = "ah", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 1, .editOrder = 4,
     .screen = {.card = RowCard::AutoHide, .order = 0, .kind = RowKind::Switch, .name = "autoHideSwitch", .label = "Enable auto-hide", .sublabel = "The Dock hides when idle. Move cursor to screen edge to reveal it.", .icon = "arrowsIn", .tint = Tint::Accent, .rule = RowRule::Busy},
     .edit = {.card = 2, .order = 0, .kind = EditRowKind::Switch, .name = "editAutoHide", .label = "Auto-hide"}},
    {.id = DockSetting::ahSpeed, .key = "autohide-time-modifier", .flag = "-float", .defaultText = "1",
     .syncTag = "ahspd", .tweakKey = "ahSpeed", .rule = ReadRule::number, .member = &DockSettings::ahSpeed,
     .changed = &HomeState::ahSpeedChanged, .writerTag = "ahs", .writerSetsField = false, .writeDecimals = 1,
     .snapDecimals = -1, .loadOrder = 2, .editOrder = 5, .resetTag = "rAHS", .resetToast = "Speed reset",
     .screen = {.card = RowCard::AutoHide, .order = 1, .kind = RowKind::Timing, .name = "speedSlider", .label = "Animation speed", .sublabel = "Default 1.0×  ·  0 = instant  ·  3 = very slow", .icon = "speedometer", .tint = Tint::Accent, .rule = RowRule::AutoHideOffOrBusy, .min = 0, .max = 3, .divisions = 30, .valueText = RowValueText::Speed, .leftCaption = "Instant", .rightCaption = "Slow"},
     .edit = {.card = 2, .order = 1, .kind = EditRowKind::Slider, .name = "editAhSpeed", .label = "AH speed", .caption = RowValueText::Speed, .rule = EditRowRule::AutoHideOff, .width = 160, .min = 0, .max = 3, .divisions = 30}},
    {.id = DockSetting::effect, .key = "mineffect", .flag = "-string", .defaultText = "genie", .syncTag = "eff",
     .tweakKey = "effect", .rule = ReadRule::effect, .member = &DockSettings::effect,
     .changed = &HomeState::effectChanged, .writerTag = "eff", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 7, .editOrder = 2,
     .screen = {.card = RowCard::Effect, .order = 0, .kind = RowKind::Effect, .name = "effectSelector", .label = "Minimize effect", .sublabel = "", .icon = "", .tint = Tint::Accent, .rule = RowRule::Busy, .options = kEffects},
     .edit = {.card = 1, .order = 0, .kind = EditRowKind::Segments, .name = "editEffect", .label = "Minimize effect", .width = 200, .options = kEditEffects}},
    {.id = DockSetting::pos, .key = "orientation", .flag = "-string", .defaultText = "bottom", .syncTag = "pos",
     .tweakKey = "pos", .rule = ReadRule::position, .member = &DockSettings::pos,
     .changed = &HomeState::posChanged, .writerTag = "pos", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 8, .editOrder = 1,
     .screen = {.card = RowCard::Layout, .order = 0, .kind = RowKind::Position, .name = "positionSelector", .label = "Position on screen", .sublabel = "", .icon = "arrowToBar", .tint = Tint::Accent, .rule = RowRule::Busy, .options = kPositions},
     .edit = {.card = 0, .order = 1, .kind = EditRowKind::Segments, .name = "editPos", .label = "Position", .width = 200, .options = kEditPositions}},
    {.id = DockSetting::showRecents, .key = "show-recents", .flag = "-bool", .defaultText = "1", .syncTag = "rec",
     .tweakKey = "showRecents", .rule = ReadRule::notZero, .member = &DockSettings::showRecents,
     .changed = &HomeState::showRecentsChanged, .writerTag = "rec", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 9, .editOrder = 7,
     .screen = {.card = RowCard::Layout, .order = 1, .kind = RowKind::Switch, .name = "recentsSwitch", .label = "Recent applications", .sublabel = "Not visible in Minimal mode — only running apps are shown.", .icon = "clockArrow", .tint = Tint::Green, .rule = RowRule::Busy, .minimalLock = true},
     .edit = {.card = 2, .order = 3, .kind = EditRowKind::Switch, .name = "editRecents", .label = "Recent apps"}},
    {.id = DockSetting::showIndicators, .key = "show-process-indicators", .flag = "-bool", .defaultText = "1",
     .syncTag = "ind", .tweakKey = "showIndicators", .rule = ReadRule::notZero,
     .member = &DockSettings::showIndicators, .changed = &HomeState::showIndicatorsChanged, .writerTag = "ind",
     .writerSetsField = true, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 10, .editOrder = 8,
     .screen = {.card = RowCard::Layout, .order = 2, .kind = RowKind::Switch, .name = "indicatorsSwitch", .label = "Running indicators", .sublabel = "A dot beneath icons of currently open apps.", .icon = "dot", .tint = Tint::Green, .rule = RowRule::Busy},
     .edit = {.card = 2, .order = 4, .kind = EditRowKind::Switch, .name = "editIndicators", .label = "Indicators"}},
    {.id = DockSetting::minimizeToApp, .key = "minimize-to-application", .flag = "-bool", .defaultText = "0",
     .syncTag = "mapp", .tweakKey = "minimizeToApp", .rule = ReadRule::isOne,
     .member = &DockSettings::minimizeToApp, .changed = &HomeState::minimizeToAppChanged, .writerTag = "mapp",
     .writerSetsField = true, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 11, .editOrder = 9,
     .screen = {.card = RowCard::Layout, .order = 3, .kind = RowKind::Switch, .name = "minimizeToAppSwitch", .label = "Minimise into icon", .sublabel = "Windows fold into their Dock icon instead of a separate thumbnail.", .icon = "arrowDownLeft", .tint = Tint::Red, .rule = RowRule::Busy},
     .edit = {.card = 2, .order = 5, .kind = EditRowKind::Switch, .name = "editMinToApp", .label = "Min into icon"}},
    {.id = DockSetting::size, .key = "tilesize", .flag = "-int", .defaultText = "48", .syncTag = "sz",
     .tweakKey = "size", .rule = ReadRule::number, .member = &DockSettings::size,
     .changed = &HomeState::sizeChanged, .writerTag = "sz", .writerSetsField = false, .writeDecimals = 0,
     .snapDecimals = 0, .loadOrder = 12, .editOrder = 11,
     .screen = {.card = RowCard::Size, .order = 0, .kind = RowKind::Slider, .name = "iconSizeSlider", .label = "Icon size", .sublabel = "Default 48 px  ·  Range 16–128 px", .icon = "ruler", .tint = Tint::Accent, .rule = RowRule::Never, .min = 16, .max = 128, .divisions = 112, .valueText = RowValueText::Px},
     .edit = {.card = 1, .order = 1, .kind = EditRowKind::SizeBlock, .name = "editSize", .label = "Icon size", .caption = RowValueText::Px, .min = 16, .max = 128, .divisions = 112, .note = "default 48 px"}},
    {.id = DockSetting::magnification, .key = "magnification", .flag = "-bool", .defaultText = "0", .syncTag = "mag",
     .tweakKey = "magnification", .rule = ReadRule::isOne, .member = &DockSettings::magnification,
     .changed = &HomeState::magnificationChanged, .writerTag = "mag", .writerSetsField = true,
     .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 13, .editOrder = 10,
     .screen = {.card = RowCard::Size, .order = 1, .kind = RowKind::Switch, .name = "magnificationSwitch", .label = "Magnification", .sublabel = "Icons enlarge as your cursor passes over them.", .icon = "magnifierPlus", .tint = Tint::Accent, .rule = RowRule::Busy},
     .edit = {.card = 1, .order = 2, .kind = EditRowKind::Switch, .name = "editMag", .label = "Magnification"}},
    {.id = DockSetting::magSize, .key = "largesize", .flag = "-int", .defaultText = "128", .syncTag = "mgsz",
     .tweakKey = "magSize", .rule = ReadRule::number, .member = &DockSettings::magSize,
     .changed = &HomeState::magSizeChanged, .writerTag = "mgsz", .writerSetsField = false, .writeDecimals = 0,
     .snapDecimals = 0, .loadOrder = 14, .editOrder = 12,
     .screen = {.card = RowCard::Size, .order = 2, .kind = RowKind::Slider, .name = "magnifiedSizeSlider", .label = "Magnified size", .sublabel = "Default 128 px  ·  Range 16–256 px", .icon = "arrowsToFrame", .tint = Tint::Accent, .rule = RowRule::MagnificationOffOrBusy, .min = 16, .max = 256, .divisions = 240, .valueText = RowValueText::Px},
     .edit = {.card = 1, .order = 3, .kind = EditRowKind::Slider, .name = "editMagSize", .label = "Magnified size", .caption = RowValueText::Px, .rule = EditRowRule::MagnificationOff, .width = 160, .min = 16, .max = 256, .divisions = 240}},
    {.id = DockSetting::ahDelay, .key = "autohide-delay", .flag = "-float", .defaultText = "0.2", .syncTag = "ahdly",
     .tweakKey = "ahDelay", .rule = ReadRule::number, .member = &DockSettings::ahDelay,
     .changed = &HomeState::ahDelayChanged, .writerTag = "ahd", .writerSetsField = true, .writeDecimals = 2,
     .snapDecimals = 2, .loadOrder = 3, .editOrder = 6, .resetTag = "rAHD", .resetToast = "Delay reset",
     .screen = {.card = RowCard::AutoHide, .order = 2, .kind = RowKind::Timing, .name = "delaySlider", .label = "Show delay", .sublabel = "How long before hidden Dock appears  ·  Default 0.2 s", .icon = "timer", .tint = Tint::Accent, .rule = RowRule::AutoHideOffOrBusy, .joinsPrevious = true, .min = 0, .max = 1, .divisions = 20, .valueText = RowValueText::Delay, .leftCaption = "Instant", .rightCaption = "1 s"},
     .edit = {.card = 2, .order = 2, .kind = EditRowKind::Slider, .name = "editAhDelay", .label = "Show delay", .caption = RowValueText::Delay, .rule = EditRowRule::AutoHideOff, .width = 160, .min = 0, .max = 1, .divisions = 20}},
    {.id = DockSetting::scrollToOpen, .key = "scroll-to-open", .flag = "-bool", .defaultText = "0", .syncTag = "s2o",
     .tweakKey = "scrollToOpen", .rule = ReadRule::isOne, .member = &DockSettings::scrollToOpen,
     .changed = &HomeState::scrollToOpenChanged, .writerTag = "s2o", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 4, .editOrder = 13,
     .screen = {.card = RowCard::Layout, .order = 6, .kind = RowKind::Switch, .name = "scrollToOpenSwitch", .label = "Scroll to open", .sublabel = "Scroll up on a Dock icon to reveal all its windows across Spaces.", .icon = "arrowsOut", .tint = Tint::Blue, .rule = RowRule::Busy},
     .edit = {.card = 2, .order = 7, .kind = EditRowKind::Switch, .name = "editScroll", .label = "Scroll to open"}},
    {.id = DockSetting::springLoad, .key = "enable-spring-load-actions-on-all-items", .flag = "-bool",
     .defaultText = "0", .syncTag = "spld", .tweakKey = "springLoad", .rule = ReadRule::isOne,
     .member = &DockSettings::springLoad, .changed = &HomeState::springLoadChanged, .writerTag = "spld",
     .writerSetsField = true, .writeDecimals = 0, .snapDecimals = -1, .loadOrder = 5, .editOrder = 14,
     .screen = {.card = RowCard::Layout, .order = 7, .kind = RowKind::Switch, .name = "springLoadSwitch", .label = "Spring loading", .sublabel = "Drag a file over a Dock icon and pause to open that app with the file.", .icon = "handTap", .tint = Tint::Orange, .rule = RowRule::Busy},
     .edit = {.card = 2, .order = 8, .kind = EditRowKind::Switch, .name = "editSpring", .label = "Spring loading"}},
    {.id = DockSetting::groupWindows, .key = "expose-group-apps", .flag = "-bool", .defaultText = "0",
     .syncTag = "grpw", .tweakKey = "groupWindows", .rule = ReadRule::isOne, .member = &DockSettings::groupWindows,
     .changed = &HomeState::groupWindowsChanged, .writerTag = "grpw", .writerSetsField = true, .writeDecimals = 0,
     .snapDecimals = -1, .loadOrder = 6, .editOrder = 15,
     .screen = {.card = RowCard::Layout, .order = 8, .kind = RowKind::Switch, .name = "groupWindowsSwitch", .label = "Group windows by app", .sublabel = "In Mission Control, windows from the same app are grouped together.", .icon = "grid", .tint = Tint::Blue, .rule = RowRule::Busy},
     .edit = {.card = 2, .order = 9, .kind = EditRowKind::Switch, .name = "editGroup", .label = "Group by app"}},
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
        return usable ? v : QString::fromLatin1(k.defaultText).toDouble();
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
        text = shellQuote(v.toString()); // the known choices stay as they are; anything else stays one word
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

} // namespace baylo
