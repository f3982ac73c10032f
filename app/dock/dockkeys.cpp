/*
 * Keeps one table row per Dock setting and does all reading, writing, checking and wording from
 * that row, so a plain new setting needs a row and a field rather than new logic. Text from a Mac,
 * printed key by key or taken from a whole-domain export, goes through fieldValue into a typed
 * value and through setSettingValue into DockSettings. On the way out writtenValue rounds and
 * writeArgs spells the arguments, while tweakValue gives the JSON form that historyValueText puts
 * into words. Rows must stand in the order of the DockSetting numbers, because dockKey indexes the
 * table with them.
 */
#include "app/dock/dockkeys.h"

#include "app/dock/dockcommands.h"
#include "app/storage/plist.h"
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

// Returns `out` when it matches one of `allowed` exactly, case included, and the first of them
// otherwise, so the list must not be empty and must begin with the fallback. "Genie" is no match
// for "genie" and falls back like any unknown word.
QString choice(const QString& out, std::initializer_list<const char*> allowed)
{
    for (const char* a : allowed)
        if (out == QLatin1String(a))
            return out;
    return QString::fromLatin1(*allowed.begin());
}

// The flags are C strings, so their characters are compared; == would only compare addresses.
bool isFlag(const DockKey& k, const char* flag) { return std::strcmp(k.flag, flag) == 0; }

// The order here is the order in which settingValueProblem lists the words. fieldValue holds its
// own list of the accepted positions, with the fallback first, so a new choice has to be added in
// both places. The same goes for the effects below.
constexpr SettingChoice kPositionChoices[] = {{"left", "Left"}, {"bottom", "Bottom"}, {"right", "Right"}};
// Suck is the Dock's own, left out of System Settings.
constexpr SettingChoice kEffectChoices[] = {
    {"genie", "Genie"}, {"scale", "Scale"}, {"suck", "Suck", ChoiceUse::hidden}};
// The actions of a hot corner. Dashboard went with macOS 10.15, Launchpad with macOS 26.
constexpr SettingChoice kCornerChoices[] = {
    {"1", "None"},
    {"2", "Mission Control"},
    {"3", "Application windows"},
    {"4", "Desktop"},
    {"5", "Start screen saver"},
    {"6", "Disable screen saver"},
    {"7", "Dashboard", ChoiceUse::retired},
    {"10", "Put display to sleep"},
    {"11", "Launchpad", ChoiceUse::retired},
    {"12", "Notification Center"},
    {"13", "Lock screen"},
    {"14", "Quick Note"},
    {"0", "None", ChoiceUse::hidden}, // what a corner that was never set reads as on some Macs
};
// Modifier keys as the event flags spell them; a corner may want several held at once.
constexpr SettingChoice kModifierChoices[] = {
    {"0", "No key"}, {"131072", "Shift"}, {"262144", "Control"}, {"524288", "Option"}, {"1048576", "Command"}};

// The rows after the sixteen: they share one tag (the sync reads them from the whole domain at once), load after
// the sixteen's fifteen writes and show after the sixteen in the edit dialog, both in table order (a load writes the
// mode apart, so its order is one less), and a preset that predates them leaves them alone.
constexpr DockKey extraKey(DockSetting id, const char* key, const char* flag, const char* defaultText,
                           const char* tweakKey, ReadRule rule, SettingMember member, const char* label,
                           SettingGroup group, const char* note, std::span<const SettingChoice> choices = {})
{
    // The first extra row has id 16, so it gets loadOrder 15, right after the 14 of magSize, and
    // editOrder 16, right after the 15 of groupWindows. snapDecimals of 0 makes tweakValue give an
    // "-int" row as a JSON integer.
    DockKey k{.id = id,
              .key = key,
              .flag = flag,
              .defaultText = defaultText,
              .syncTag = "adv",
              .tweakKey = tweakKey,
              .rule = rule,
              .member = member,
              .writerTag = "adv",
              .writerSetsField = true,
              .writeDecimals = 0,
              .snapDecimals = std::strcmp(flag, "-int") == 0 ? 0 : -1,
              .loadOrder = int(id) - 1,
              .editOrder = int(id),
              .label = label};
    k.choices = choices;
    k.group = group;
    k.note = note;
    // The modifier table is recognised by its address, so a row combines its choices only when it
    // was given kModifierChoices itself, not a copy with the same contents.
    k.choicesCombine = choices.data() == kModifierChoices;
    k.leftWhenAbsent = true;
    // 1966080 is the sum of the four modifier values (131072 + 262144 + 524288 + 1048576), and 14
    // is the highest corner action. settingValueProblem holds a finite number against the choices
    // instead, and quotes this range only for input that is not a finite number.
    if (std::strcmp(flag, "-int") == 0) {
        k.min = 0;
        k.max = choices.data() == kModifierChoices ? 1966080 : 14;
    }
    return k;
}

constexpr const char* kLockNote = "System Settings shows this control greyed out";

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
    extraKey(DockSetting::cornerTopLeft, "wvous-tl-corner", "-int", "1", "cornerTopLeft", ReadRule::number,
             &DockSettings::cornerTopLeft, "Top-left corner", SettingGroup::corner, "", kCornerChoices),
    extraKey(DockSetting::cornerTopRight, "wvous-tr-corner", "-int", "1", "cornerTopRight", ReadRule::number,
             &DockSettings::cornerTopRight, "Top-right corner", SettingGroup::corner, "", kCornerChoices),
    extraKey(DockSetting::cornerBottomLeft, "wvous-bl-corner", "-int", "1", "cornerBottomLeft", ReadRule::number,
             &DockSettings::cornerBottomLeft, "Bottom-left corner", SettingGroup::corner, "", kCornerChoices),
    // Quick Note is a new Mac's bottom-right corner since macOS 12.
    extraKey(DockSetting::cornerBottomRight, "wvous-br-corner", "-int", "14", "cornerBottomRight", ReadRule::number,
             &DockSettings::cornerBottomRight, "Bottom-right corner", SettingGroup::corner, "", kCornerChoices),
    extraKey(DockSetting::cornerTopLeftModifier, "wvous-tl-modifier", "-int", "0", "cornerTopLeftModifier",
             ReadRule::number, &DockSettings::cornerTopLeftModifier, "Top-left corner keys",
             SettingGroup::cornerModifier, "", kModifierChoices),
    extraKey(DockSetting::cornerTopRightModifier, "wvous-tr-modifier", "-int", "0", "cornerTopRightModifier",
             ReadRule::number, &DockSettings::cornerTopRightModifier, "Top-right corner keys",
             SettingGroup::cornerModifier, "", kModifierChoices),
    extraKey(DockSetting::cornerBottomLeftModifier, "wvous-bl-modifier", "-int", "0", "cornerBottomLeftModifier",
             ReadRule::number, &DockSettings::cornerBottomLeftModifier, "Bottom-left corner keys",
             SettingGroup::cornerModifier, "", kModifierChoices),
    extraKey(DockSetting::cornerBottomRightModifier, "wvous-br-modifier", "-int", "0", "cornerBottomRightModifier",
             ReadRule::number, &DockSettings::cornerBottomRightModifier, "Bottom-right corner keys",
             SettingGroup::cornerModifier, "", kModifierChoices),
    extraKey(DockSetting::lockSize, "size-immutable", "-bool", "0", "lockSize", ReadRule::isOne,
             &DockSettings::lockSize, "Lock icon size", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::lockPosition, "position-immutable", "-bool", "0", "lockPosition", ReadRule::isOne,
             &DockSettings::lockPosition, "Lock position", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::lockContents, "contents-immutable", "-bool", "0", "lockContents", ReadRule::isOne,
             &DockSettings::lockContents, "Lock the Dock's items", SettingGroup::lock,
             "Nothing can be added to the Dock, removed or moved by hand"),
    extraKey(DockSetting::lockMagnify, "magnify-immutable", "-bool", "0", "lockMagnify", ReadRule::isOne,
             &DockSettings::lockMagnify, "Lock magnification", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::lockMagSize, "magsize-immutable", "-bool", "0", "lockMagSize", ReadRule::isOne,
             &DockSettings::lockMagSize, "Lock magnified size", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::lockEffect, "mineffect-immutable", "-bool", "0", "lockEffect", ReadRule::isOne,
             &DockSettings::lockEffect, "Lock minimize effect", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::lockAutohide, "autohide-immutable", "-bool", "0", "lockAutohide", ReadRule::isOne,
             &DockSettings::lockAutohide, "Lock auto-hide", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::lockLaunchAnimation, "launchanim-immutable", "-bool", "0", "lockLaunchAnimation",
             ReadRule::isOne, &DockSettings::lockLaunchAnimation, "Lock opening animation", SettingGroup::lock,
             kLockNote),
    extraKey(DockSetting::lockMinimizeToApp, "minintoapp-immutable", "-bool", "0", "lockMinimizeToApp",
             ReadRule::isOne, &DockSettings::lockMinimizeToApp, "Lock minimise into icon", SettingGroup::lock,
             kLockNote),
    extraKey(DockSetting::lockIndicators, "showindicators-immutable", "-bool", "0", "lockIndicators", ReadRule::isOne,
             &DockSettings::lockIndicators, "Lock running indicators", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::lockRecents, "showrecents-immutable", "-bool", "0", "lockRecents", ReadRule::isOne,
             &DockSettings::lockRecents, "Lock recent applications", SettingGroup::lock, kLockNote),
    extraKey(DockSetting::mruSpaces, "mru-spaces", "-bool", "1", "mruSpaces", ReadRule::notZero,
             &DockSettings::mruSpaces, "Rearrange Spaces by recent use", SettingGroup::behaviour,
             "Mission Control orders Spaces by when each was last used"),
    extraKey(DockSetting::launchAnimation, "launchanim", "-bool", "1", "launchAnimation", ReadRule::notZero,
             &DockSettings::launchAnimation, "Animate opening apps", SettingGroup::behaviour,
             "An app's icon bounces while it opens"),
    extraKey(DockSetting::noBouncing, "no-bouncing", "-bool", "0", "noBouncing", ReadRule::isOne,
             &DockSettings::noBouncing, "No bouncing for attention", SettingGroup::behaviour,
             "Apps that want attention do not bounce their icon"),
    extraKey(DockSetting::singleApp, "single-app", "-bool", "0", "singleApp", ReadRule::isOne,
             &DockSettings::singleApp, "Single-app mode", SettingGroup::behaviour,
             "Opening an app from the Dock hides every other app"),
    extraKey(DockSetting::hoverHighlightStacks, "mouse-over-hilite-stack", "-bool", "0", "hoverHighlightStacks",
             ReadRule::isOne, &DockSettings::hoverHighlightStacks, "Highlight in grid stacks",
             SettingGroup::behaviour, "The item under the pointer is highlighted in a folder shown as a grid"),
    extraKey(DockSetting::switcherAllDisplays, "appswitcher-all-displays", "-bool", "0", "switcherAllDisplays",
             ReadRule::isOne, &DockSettings::switcherAllDisplays, "App switcher on every display",
             SettingGroup::behaviour, "The ⌘-Tab switcher shows on every display, not only the main one"),
};
// clang-format on

static_assert(std::size(kDockKeys) == std::size_t(kDockSettingCount));

} // namespace

// The span views a table with static storage, so it and references to its rows stay valid while
// the program runs.
std::span<const DockKey> dockKeys() { return kDockKeys; }

// `id` is used directly as the index, so it must be a real setting below kDockSettingCount. The
// assertion above compares only the number of rows with that count; a row put in the wrong place
// would still compile and answer for another setting.
const DockKey& dockKey(DockSetting id) { return kDockKeys[int(id)]; }

// The defaults take the same way as text read from a Mac, so a fresh DockSettings equals what
// reading a Dock with none of these keys set would give. For example, "48" for tilesize becomes
// the number 48.
DockSettings::DockSettings()
{
    // The mode row has no member to set, so setSettingValue does nothing for it.
    for (const DockKey& k : kDockKeys)
        setSettingValue(*this, k, fieldValue(k, QString::fromLatin1(k.defaultText)));
}

// Reads the field through the row's pointer to member. The mode row has none and gives an invalid
// QVariant, which callers must expect when they walk the whole table.
QVariant settingValue(const DockSettings& settings, const DockKey& k)
{
    return std::visit(
        [&](auto member) -> QVariant {
            // The branch has to be chosen at compile time, since `settings.*member` does not
            // compile for a monostate. The lambda names its return type because `{}` alone gives
            // none to deduce.
            if constexpr (std::is_same_v<decltype(member), std::monostate>)
                return {};
            else
                return settings.*member;
        },
        k.member);
}

// Returns true only when the field really took a new value, so a caller can tell a change from a
// repeat. The mode row gives false whatever the value is.
bool setSettingValue(DockSettings& settings, const DockKey& k, const QVariant& value)
{
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), std::monostate>) {
                return false;
            } else {
                using Value = std::remove_reference_t<decltype(settings.*member)>;
                // QVariant yields a default-constructed value when it cannot convert, so text that
                // is no number would become 0 here. Values should come from fieldValue or be
                // checked first.
                const Value v = value.value<Value>();
                // Numbers are compared exactly, with no tolerance. This depends on asStored having
                // turned a widened 4-byte real back into the short number meant; otherwise the
                // same delay could count as a change.
                if (settings.*member == v)
                    return false;
                settings.*member = v;
                return true;
            }
        },
        k.member);
}

// The leading kKeyReadSettingCount rows get a command each, filed under their own tag, and the
// remaining rows share a single export of the domain.
std::vector<SyncRead> syncReads()
{
    std::vector<SyncRead> reads;
    for (const DockKey& k : std::span(kDockKeys).first(kKeyReadSettingCount))
        reads.push_back({QLatin1String(k.syncTag), readCommand(k)});
    // The first row after the separately read ones lends its tag to the export. This works only
    // while the rows sharing that tag stay together at the end of the table.
    reads.push_back({QLatin1String(kDockKeys[kKeyReadSettingCount].syncTag), exportDomainCommand()});
    return reads;
}

// Turns an XML export into the texts that `defaults read` would print for each key, so fieldValue
// can take either source. The result has one text per key, in the order of `keys`.
std::vector<QString> readsFromExport(std::span<const DockKey> keys, const QByteArray& exported)
{
    // Starting from an empty dictionary means that empty output, or a parse that throws before the
    // assignment, leaves no key to find, and each one then gets its default.
    PlistValue domain = PlistValue::dict();
    try {
        if (!exported.trimmed().isEmpty())
            domain = parsePlistXml(exported);
    } catch (const PlistError&) {
        // As a `defaults read` of a domain it cannot read: every key at its default.
    }
    std::vector<QString> outs;
    outs.reserve(keys.size());
    for (const DockKey& k : keys) {
        // The root of a property list may also be an array or a single value, so the type is
        // checked before looking up a key. The pointer leads into `domain` and is used only while
        // that lives.
        const PlistValue* v = domain.isDict() ? domain.find(QString::fromLatin1(k.key)) : nullptr;
        // A missing key gives the row's default text, just as the `echo` in readCommand does.
        // Booleans carry no text of their own and are spelled 1 or 0, the form the rules compare
        // with.
        if (!v)
            outs.push_back(QString::fromLatin1(k.defaultText));
        else if (v->type == PlistValue::Type::boolean)
            outs.push_back(v->flag ? QStringLiteral("1") : QStringLiteral("0"));
        else
            outs.push_back(v->text.trimmed()); // dictionaries and arrays print no value the rules take
    }
    return outs;
}

// For tilesize this gives `defaults read com.apple.dock tilesize 2>/dev/null||echo '48'`. The read
// fails when the key is not set, its message is dropped and the default is printed instead. The
// default is pasted between single quotes, so a row's defaultText must not contain one.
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
    // Converting to float is defined only for values within its range; fieldValue has already
    // turned away anything of 2^63 or more, which is far below that limit.
    const auto narrow = static_cast<float>(v);
    // Only a number that a float holds exactly can be a widened one. The double 0.2 differs from
    // its float neighbour, 0.20000000298023224, and is returned as it is.
    if (static_cast<double>(narrow) != v)
        return v;
    std::array<char, 32> text{};
    // to_chars without a precision writes the shortest digits that read back as the same float. It
    // adds no terminating zero, so `end` has to mark where the text stops.
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), narrow);
    if (error != std::errc())
        return v;
    // Starting from `v` keeps the original number if parsing fails, because from_chars then leaves
    // its target alone.
    double shortest = v;
    std::from_chars(text.data(), end, shortest);
    return shortest;
}

} // namespace

// The rule also fixes the type inside the QVariant (Mode, bool, double or QString), which
// setSettingValue and tweakValue rely on. `out` must be trimmed already: "1" followed by a line
// break would not equal "1".
QVariant fieldValue(const DockKey& k, const QString& out)
{
    switch (k.rule) {
    case ReadRule::mode:
        return QVariant::fromValue(out == QLatin1String("1") ? Mode::minimal : Mode::normal);
    // Text that is neither 1 nor 0 counts as off here and as on under notZero. Rows that default
    // to 0 use this rule and rows that default to 1 use the other, so an unreadable value, such as
    // the empty text of an array, ends at the default.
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
        // Text that is no usable number gives the row's default, so "abc" for tilesize reads as
        // 48. The row's min and max are not applied: a tilesize of 300 found on a Mac is kept as
        // 300.
        return usable ? asStored(v) : QString::fromLatin1(k.defaultText).toDouble();
    }
    // The first word is the fallback and has to agree with the row's defaultText, here "genie" and
    // below "bottom".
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

// Builds the key, type flag and value in the form `defaults write` takes after the domain, such as
// "tilesize -int 48" or "autohide -bool true".
QString writeArgs(const DockKey& k, const QVariant& value)
{
    const QVariant v = writtenValue(k, value);
    QString text;
    // An "-int" value goes through qint64 because QString::number on a double keeps six
    // significant digits: the Command modifier, 1048576, would come out as 1.04858e+06.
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

// `field` must have the type fieldValue gives for this row, since apart from the mode row the JSON
// type follows from the QVariant's type.
Tweaks tweakValue(const DockKey& k, const QVariant& field)
{
    // Mode has to be handled before the switch: it is neither a Bool nor a Double, and the default
    // branch would not turn it into the words of modeText.
    if (k.rule == ReadRule::mode)
        return modeText(field.value<Mode>()).toStdString();
    switch (field.typeId()) {
    case QMetaType::Bool:
        return field.toBool();
    case QMetaType::Double:
        // The cast makes this a JSON integer, 48 rather than 48.0, and historyValueText uses that
        // difference to look for a named choice.
        if (k.snapDecimals == 0)
            return std::int64_t(roundHalfAway(field.toDouble()));
        if (k.snapDecimals > 0)
            return roundHalfAway(field.toDouble(), k.snapDecimals);
        // A negative snapDecimals means no rounding, so autohide-time-modifier keeps all its
        // digits here although writtenValue rounds it to one decimal.
        return field.toDouble();
    default:
        return field.toString().toStdString();
    }
}

namespace {

// A named number by its names ("Shift+Command" for modifier keys); a number without names as it is.
QString choiceNames(const DockKey& k, qint64 value)
{
    // 1179648 is 131072 + 1048576 and so reads "Shift+Command"; the names follow the order of the
    // table, not the order in which keys were chosen.
    QStringList names;
    for (const SettingChoice& c : k.choices) {
        const qint64 v = QByteArray(c.value).toLongLong();
        // An exact match wins and ends the search, whatever the choice's use, so a corner still
        // set to 7 is shown as "Dashboard" although that action is retired.
        if (v == value)
            return QString::fromUtf8(c.name);
        // Zero is left out because `value & 0` equals 0 for every value, which would add "No key"
        // to each combination.
        if (k.choicesCombine && v != 0 && (value & v) == v)
            names.append(QString::fromUtf8(c.name));
    }
    return names.isEmpty() ? QString::number(value) : names.join(QLatin1Char('+'));
}

} // namespace

QString historyValueText(const DockKey& k, const QVariant& value)
{
    // For the mode row the value must already be the word, as modeText gives it; tweakValue takes
    // the Mode itself.
    if (k.rule == ReadRule::mode)
        return value.toString();
    const Tweaks v = tweakValue(k, value);
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("On") : QStringLiteral("Off");
    // This test has to come before is_number, which is also true for integers. Without it a corner
    // would show its number instead of its name.
    if (v.is_number_integer())
        return choiceNames(k, v.get<std::int64_t>());
    if (v.is_number())
        return numText(v.get<double>());
    // What is left is a string: "genie" shows as "Genie", and a word that is not among the choices
    // shows as it stands.
    const QString text = QString::fromStdString(v.get<std::string>());
    for (const SettingChoice& c : k.choices)
        if (text == QLatin1String(c.value))
            return QString::fromUtf8(c.name);
    return text;
}

// Gives, for example, "Icon size 48 → 64". Both sides go through historyValueText, so two values
// that round to the same number look alike.
QString changeLabel(const DockKey& k, const QVariant& before, const QVariant& after)
{
    return QString::fromUtf8(k.label) + QLatin1Char(' ') + historyValueText(k, before) + QStringLiteral(" → ") +
           historyValueText(k, after);
}

namespace {

// A number setting whose values are named: one of them that a Mac still has, or for modifier keys any of them
// together.
QString numberChoiceProblem(const DockKey& k, double number, const QString& typed)
{
    const auto whole = qint64(number);
    // A fraction fails this comparison, 2.5 against 2, and goes straight to the message.
    if (double(whole) == number) {
        qint64 bits = 0;
        for (const SettingChoice& c : k.choices) {
            const qint64 v = QByteArray(c.value).toLongLong();
            // Hidden choices pass, so 0 is accepted for a corner, while the retired 7 and 11 are
            // refused.
            if (v == whole && c.use != ChoiceUse::retired)
                return {};
            bits |= v;
        }
        // `bits` now holds the bits of all the choices, so a sum is valid when it has none outside
        // them. 1179648 passes; 131073 does not, because no choice has the bit for 1. The plain 0
        // was accepted in the loop as "No key".
        if (k.choicesCombine && (whole & ~bits) == 0 && whole > 0)
            return {};
    }
    QStringList known;
    // The message names only what is on offer, so hidden values are accepted without being
    // suggested.
    for (const SettingChoice& c : k.choices)
        if (c.use == ChoiceUse::offered)
            known.append(QStringLiteral("%1 (%2)").arg(QLatin1String(c.value), QString::fromUtf8(c.name)));
    // All the arguments go into a single arg call, so a percent sign in the typed text cannot be
    // taken for another placeholder.
    return QStringLiteral("%1 must be %2 %3, not %4")
        .arg(QLatin1String(k.tweakKey), k.choicesCombine ? QStringLiteral("a sum of") : QStringLiteral("one of"),
             known.join(QStringLiteral(", ")), typed);
}

} // namespace

// Returns an empty text when the value is acceptable, otherwise the message to show. Nothing is
// changed or rounded here: 47.5 passes for tilesize and only becomes a whole number in
// writtenValue.
QString settingValueProblem(const DockKey& k, const QVariant& value)
{
    if (k.rule == ReadRule::mode || isFlag(k, "-bool"))
        return {};
    if (isFlag(k, "-string")) {
        const QString text = value.toString();
        // A string setting without a list of choices takes any text; writeArgs then passes it on
        // as one shell word.
        if (k.choices.empty())
            return {};
        // The use of a choice is not looked at for strings, so the hidden "suck" is accepted and
        // also appears in the message.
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
    // Named numbers are checked against their names instead of the range. Text that is no number,
    // and nan or infinity, goes on to the range message below.
    if (ok && !k.choices.empty() && std::isfinite(number))
        return numberChoiceProblem(k, number, value.toString());
    // Both limits are included, so 16 and 128 are valid for tilesize. The isfinite test is needed
    // because nan is neither below min nor above max and would pass both comparisons. The typed
    // text is filled in last, so no later arg call can replace a placeholder inside it.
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
