#pragma once

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>
#include <span>
#include <variant>
#include <vector>

namespace baylo {

// The Dock's two modes: Minimal shows only running apps (`static-only`).
enum class Mode { normal, minimal };
// "normal" or "minimal".
[[nodiscard]] QString modeText(Mode mode);

// A settings map as stored in a preset: text keys in the order they were added, values of any JSON kind.
using Tweaks = nlohmann::ordered_json;

// The Dock settings the state keeps beside its mode, each at its Dock default until read.
struct DockSettings {
    DockSettings();

    bool showHidden{};
    bool autohideOn{};
    double ahSpeed{};
    QString effect{};
    QString pos{};
    bool showRecents{};
    bool showIndicators{};
    bool minimizeToApp{};
    double size{};
    bool magnification{};
    double magSize{};
    double ahDelay{};
    bool scrollToOpen{};
    bool springLoad{};
    bool groupWindows{};
    // Hot corners: an action each, and the modifier keys that must be held for it.
    double cornerTopLeft{};
    double cornerTopRight{};
    double cornerBottomLeft{};
    double cornerBottomRight{};
    double cornerTopLeftModifier{};
    double cornerTopRightModifier{};
    double cornerBottomLeftModifier{};
    double cornerBottomRightModifier{};
    // Locks: what device management sets so that System Settings greys the control out.
    bool lockSize{};
    bool lockPosition{};
    bool lockContents{};
    bool lockMagnify{};
    bool lockMagSize{};
    bool lockEffect{};
    bool lockAutohide{};
    bool lockLaunchAnimation{};
    bool lockMinimizeToApp{};
    bool lockIndicators{};
    bool lockRecents{};
    bool mruSpaces{};
    bool launchAnimation{};
    bool noBouncing{};
    bool singleApp{};
    bool hoverHighlightStacks{};
    bool switcherAllDisplays{};

    friend bool operator==(const DockSettings&, const DockSettings&) = default;
};

// Every setting, in the order of dockKeys(): the sync reads and the snapshot lists them so. The first sixteen are
// the window's settings card; the rest its Advanced card.
enum class DockSetting {
    mode,
    showHidden,
    autohideOn,
    ahSpeed,
    effect,
    pos,
    showRecents,
    showIndicators,
    minimizeToApp,
    size,
    magnification,
    magSize,
    ahDelay,
    scrollToOpen,
    springLoad,
    groupWindows,
    cornerTopLeft,
    cornerTopRight,
    cornerBottomLeft,
    cornerBottomRight,
    cornerTopLeftModifier,
    cornerTopRightModifier,
    cornerBottomLeftModifier,
    cornerBottomRightModifier,
    lockSize,
    lockPosition,
    lockContents,
    lockMagnify,
    lockMagSize,
    lockEffect,
    lockAutohide,
    lockLaunchAnimation,
    lockMinimizeToApp,
    lockIndicators,
    lockRecents,
    mruSpaces,
    launchAnimation,
    noBouncing,
    singleApp,
    hoverHighlightStacks,
    switcherAllDisplays,
};
inline constexpr int kDockSettingCount = 41;
// The settings the sync reads one `defaults read` each; the rest come from one read of the whole domain.
inline constexpr int kKeyReadSettingCount = 16;

// How a `defaults read` output becomes a state field.
enum class ReadRule {
    mode,     // minimal when the output is exactly 1, else normal
    isOne,    // true when the output is exactly 1
    notZero,  // true unless the output is exactly 0
    number,   // the output as a decimal number, else the default
    effect,   // "genie", "scale" or "suck", else "genie"
    position, // "bottom", "left" or "right", else "bottom"
};

// Where a setting lives in DockSettings; the mode has no place there (DockController::mode, TweakValues::mode).
using SettingMember =
    std::variant<std::monostate, bool DockSettings::*, double DockSettings::*, QString DockSettings::*>;

// Whether a choice is one to offer: some the Dock takes are not in System Settings, some a macOS no longer has.
enum class ChoiceUse {
    offered,
    hidden,  // the Dock's own, not among System Settings' choices: taken, but not listed where values are named
    retired, // shown as it is when read, never taken as a new value
};

// A value a choice setting takes, and its name for people (the history's labels, the command line's help).
struct SettingChoice {
    const char* value;
    const char* name;
    ChoiceUse use = ChoiceUse::offered;
};

// Where the window shows a setting.
enum class SettingGroup { main, corner, cornerModifier, lock, behaviour };

// One Dock setting: its key, how the sync reads it, where the state and a preset keep it, how its
// writers write it.
struct DockKey {
    DockSetting id;
    const char* key;         // key in com.apple.dock
    const char* flag;        // type flag of `defaults write`
    const char* defaultText; // the Dock's default as `defaults read` prints it; the sync echoes it when unset
    const char* syncTag;
    const char* tweakKey; // key in a preset's tweaks map (a file format), and the state property
    ReadRule rule;
    SettingMember member;
    const char* writerTag;          // nullptr: no single writer (the mode switch owns static-only)
    bool writerSetsField;           // the slider rows move size, magSize and ahSpeed themselves
    int writeDecimals;              // -float values are rounded to this many places; -int to whole numbers
    int snapDecimals;               // snapshot and edit result: -1 kept as it is; 0 whole; n places
    int loadOrder;                  // position among a preset load's writes; -1: not written there
    int editOrder;                  // position in the edit dialog's result map
    const char* resetTag = nullptr; // the "Reset" link deletes the key under this tag
    const char* resetToast = nullptr;
    const char* label = ""; // the setting's name for people ("Icon size")
    double min = 0;         // numbers: the range a value may take
    double max = 0;
    std::span<const SettingChoice> choices = {}; // texts: the values the Dock knows
    SettingGroup group = SettingGroup::main;
    const char* note = "";       // the row's sublabel: what it does, and where a macOS ignores it
    bool choicesCombine = false; // the choices are bits a value may hold several of (modifier keys)
    bool leftWhenAbsent = false; // a preset without the key leaves the Dock's value as it is
};

// Every row, in sync order (DockSetting order).
[[nodiscard]] std::span<const DockKey> dockKeys();
[[nodiscard]] const DockKey& dockKey(DockSetting id);

// The sync's read of one key: "defaults read com.apple.dock <key> 2>/dev/null||echo '<default>'".
[[nodiscard]] QString readCommand(const DockKey& k);

// The sync's reads, by tag, in the order it starts them: one `defaults read` for each of the first sixteen, one
// export of the whole domain for the rest. The app count follows them.
struct SyncRead {
    QString tag;
    QString command;
};
[[nodiscard]] std::vector<SyncRead> syncReads();

// What `defaults read com.apple.dock <key>` would print for `k`, from the domain `defaults export` printed;
// the row's default when the key is absent or the domain cannot be read.
[[nodiscard]] std::vector<QString> readsFromExport(std::span<const DockKey> keys, const QByteArray& exported);

// The field value for a read's trimmed output (a Mode for the mode row).
[[nodiscard]] QVariant fieldValue(const DockKey& k, const QString& out);

// The field's value in `settings` (invalid for the mode row).
[[nodiscard]] QVariant settingValue(const DockSettings& settings, const DockKey& k);
// Stores `value` converted to the field's type; false when it was already there (or for the mode row).
bool setSettingValue(DockSettings& settings, const DockKey& k, const QVariant& value);

// The value a writer sends, after its rounding: bools and texts as given, -int whole, -float to its places.
[[nodiscard]] QVariant writtenValue(const DockKey& k, const QVariant& value);

// The argument text of the writer's `defaults write`: key, blank, flag, blank, value text. A text value
// that is not a plain word is quoted for the shell.
[[nodiscard]] QString writeArgs(const DockKey& k, const QVariant& value);

// Why `value` cannot be `k`'s (empty when it can): a number outside the row's min and max, a text that is none
// of its choices. The one check for a value typed on the command line, set in the window or read from a file.
[[nodiscard]] QString settingValueProblem(const DockKey& k, const QVariant& value);
// The tweaks-map value of a field (a Mode becomes "normal" or "minimal").
[[nodiscard]] Tweaks tweakValue(const DockKey& k, const QVariant& field);

// A setting's value as the history shows it: flags On/Off, choices by their name, numbers with the rounding of
// a preset's tweaks.
[[nodiscard]] QString historyValueText(const DockKey& k, const QVariant& value);
// "Icon size 48 → 64": the setting's name, the value before and after.
[[nodiscard]] QString changeLabel(const DockKey& k, const QVariant& before, const QVariant& after);

} // namespace baylo

Q_DECLARE_METATYPE(baylo::Mode)
Q_DECLARE_METATYPE(baylo::DockSetting)
