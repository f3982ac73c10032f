#pragma once

#include "app/presets/preset.h"

#include <QString>
#include <QVariant>

#include <array>

namespace baylo {

// How a `defaults read` output becomes a state field.
enum class ReadRule {
    mode,     // minimal when the output is exactly 1, else normal
    isOne,    // true when the output is exactly 1
    notZero,  // true unless the output is exactly 0
    number,   // the output as a decimal number, else the fallback
    effect,   // "genie", "scale" or "suck", else "genie"
    position, // "bottom", "left" or "right", else "bottom"
};

// One Dock preference key the state mirrors: how it is read, which field holds it, how a preset keeps
// it, and how its writer writes it.
struct DockKey {
    const char* key;       // key in com.apple.dock
    const char* flag;      // type flag of `defaults write`
    const char* unsetEcho; // what the sync's read prints when the key is not set
    const char* syncTag;
    const char* field; // state property, and key in the tweaks map
    ReadRule rule;
    double fallback;        // for ReadRule::number
    const char* writerTag;  // nullptr: no single writer (the mode switch owns static-only)
    bool writerSetsField;   // the slider rows move size, magSize and ahSpeed themselves
    int writeDecimals;      // -float values are rounded to this many places; -int to whole numbers
    int snapDecimals;       // -1: kept as it is; 0: a whole number (integer); n: n places
};

inline constexpr std::array<DockKey, 16> kDockKeys{{
    {"static-only", "-bool", "0", "static", "mode", ReadRule::mode, 0, nullptr, false, 0, -1},
    {"showhidden", "-bool", "0", "hidden", "showHidden", ReadRule::isOne, 0, "hid", true, 0, -1},
    {"autohide", "-bool", "0", "ah", "autohideOn", ReadRule::isOne, 0, "ah", true, 0, -1},
    {"autohide-time-modifier", "-float", "1", "ahspd", "ahSpeed", ReadRule::number, 1.0, "ahs", false, 1, -1},
    {"mineffect", "-string", "genie", "eff", "effect", ReadRule::effect, 0, "eff", true, 0, -1},
    {"orientation", "-string", "bottom", "pos", "pos", ReadRule::position, 0, "pos", true, 0, -1},
    {"show-recents", "-bool", "1", "rec", "showRecents", ReadRule::notZero, 0, "rec", true, 0, -1},
    {"show-process-indicators", "-bool", "1", "ind", "showIndicators", ReadRule::notZero, 0, "ind", true, 0, -1},
    {"minimize-to-application", "-bool", "0", "mapp", "minimizeToApp", ReadRule::isOne, 0, "mapp", true, 0, -1},
    {"tilesize", "-int", "48", "sz", "size", ReadRule::number, 48.0, "sz", false, 0, 0},
    {"magnification", "-bool", "0", "mag", "magnification", ReadRule::isOne, 0, "mag", true, 0, -1},
    {"largesize", "-int", "128", "mgsz", "magSize", ReadRule::number, 128.0, "mgsz", false, 0, 0},
    {"autohide-delay", "-float", "0.2", "ahdly", "ahDelay", ReadRule::number, 0.2, "ahd", true, 2, 2},
    {"scroll-to-open", "-bool", "0", "s2o", "scrollToOpen", ReadRule::isOne, 0, "s2o", true, 0, -1},
    {"enable-spring-load-actions-on-all-items", "-bool", "0", "spld", "springLoad", ReadRule::isOne, 0, "spld",
     true, 0, -1},
    {"expose-group-apps", "-bool", "0", "grpw", "groupWindows", ReadRule::isOne, 0, "grpw", true, 0, -1},
}};

// The row whose writer runs under `writerTag`; aborts on an unknown tag (a programming error).
[[nodiscard]] const DockKey& dockKeyByWriter(const char* writerTag);

// The sync's read of one key: "defaults read com.apple.dock <key> 2>/dev/null||echo '<echo>'".
[[nodiscard]] QString readCommand(const DockKey& k);

// The field value for a read's trimmed output (a HomeState::Mode for the mode row).
[[nodiscard]] QVariant fieldValue(const DockKey& k, const QString& out);

// The value a writer sends, after its rounding: bools and texts as given, -int whole, -float to its places.
[[nodiscard]] QVariant writtenValue(const DockKey& k, const QVariant& value);

// The argument text of the writer's `defaults write`: key, blank, flag, blank, value text. A text value
// that is not a plain word is quoted for the shell.
[[nodiscard]] QString writeArgs(const DockKey& k, const QVariant& value);

// The tweaks-map value of a field (a HomeState::Mode becomes "normal" or "minimal").
[[nodiscard]] Tweaks tweakValue(const DockKey& k, const QVariant& field);

} // namespace baylo
