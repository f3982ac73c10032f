#pragma once

#include <set>

#include "app/dock/dockkeys.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace baylo {

// A tweak whose value has a kind its reader cannot use (a text where a number belongs, …).
class TweakTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Dock settings a tweaks map describes, with the defaults that stand in for missing keys.
struct TweakValues : DockSettings {
    QString mode = QStringLiteral("normal");
    // Settings a preset does not hold and leaves as the Dock has them (those newer than the preset).
    std::set<DockSetting> absent;

    [[nodiscard]] bool minimal() const { return mode == QLatin1String("minimal"); }
    // Whether a load writes `k`: a setting of the load, held by the preset.
    [[nodiscard]] bool writes(const DockKey& k) const { return k.loadOrder >= 0 && !absent.contains(k.id); }
    friend bool operator==(const TweakValues&, const TweakValues&) = default;
};

// A setting's value in `values` (the mode as its text).
[[nodiscard]] QVariant tweakSetting(const TweakValues& values, const DockKey& k);
// Stores `value` converted to the setting's type; false when it was already there.
bool setTweakSetting(TweakValues& values, const DockKey& k, const QVariant& value);

// What to do with a number or text tweak of the wrong kind: loading refuses the preset before touching the
// Dock, the edit dialog falls back to the default.
enum class WrongKind { Fail, UseDefault };

// Reads a tweaks map: a flag keeps its default unless it is a boolean; numbers accept integers and reals;
// absent keys and null take the defaults (a setting left alone when absent is listed in `absent`); "mode" is whatever
// text it holds, else "normal". Throws TweakTypeError with WrongKind::Fail.
[[nodiscard]] TweakValues readTweaks(const Tweaks& tweaks, WrongKind onWrongKind);

// The `defaults write` of every setting a preset load writes, in load order, and static-only for a Minimal
// preset. Throws TweakTypeError as loadCommand does.
[[nodiscard]] QStringList settingWriteCommands(const TweakValues& values);

// How a preset load's line ends.
enum class LoadExit : int {
    done = 0,
    notImported = 1,    // the import failed: nothing was written, the Dock restarts on what it had
    settingsFailed = 2, // the preset's file is in, but a setting's write failed
};

// A preset load's one line: freeze the Dock, import the preset's file and only then write every setting
// (static-only too for a Minimal preset), kill the Dock; it exits with a LoadExit.
// Sizes are written truncated toward zero; throws TweakTypeError when one is too large for an integer.
[[nodiscard]] QString loadCommand(const QString& plistPath, const TweakValues& values);

} // namespace baylo
