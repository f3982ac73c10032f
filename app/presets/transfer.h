#pragma once

#include "app/dock/dockitems.h"
#include "app/presets/preset.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Presets that travel: one self-describing file that another Baylo imports, and two forms for machines
// without Baylo (a shell script of `defaults` lines, a configuration profile for device management).

namespace baylo {

// The file format, and what an import accepts. A preset's layout file is a few kilobytes; the limits leave
// room for a Dock with hundreds of tiles and refuse anything that would exhaust memory.
inline constexpr int kPresetFileVersion = 1;
inline constexpr qint64 kMaxPresetFileBytes = 8 * 1024 * 1024;
inline constexpr qint64 kMaxLayoutBytes = 4 * 1024 * 1024;

// The three forms an export writes.
enum class PresetExport { file, script, profile };

// The form a file name asks for: ".sh" a script, ".mobileconfig" a profile, anything else a preset file.
[[nodiscard]] PresetExport exportFormFor(const QString& path);

// What an exported preset file holds: the record without its id, and the Dock layout file itself.
struct PresetFile {
    QString name;
    QString date;
    int appCount = 0;
    Tweaks tweaks = Tweaks::object();
    QByteArray layout;
};

// JSON: {"format":"baylo-preset","version":1,"name","date","appCount","tweaks","layout":<base64>}.
[[nodiscard]] QByteArray encodePresetFile(const Preset& preset, const QByteArray& layout);

// Checks everything before anything is written: size, JSON, format and version, each member's kind, a name
// that is one line of text, tweaks a preset load would accept, a layout that looks like a property list.
// Throws PresetFormatError saying what is wrong.
[[nodiscard]] PresetFile decodePresetFile(const QByteArray& bytes);

// `name`, or with " (2)", " (3)"… appended, so that no preset in `presets` has it (compared trimmed).
[[nodiscard]] QString uniquePresetName(const QString& name, const QList<Preset>& presets);

// A POSIX shell script that applies the preset's settings and, given its `items`, the sections they hold, with
// `defaults`, and restarts the Dock. Throws TweakTypeError for tweaks a load would refuse.
[[nodiscard]] QByteArray presetScript(const Preset& preset, const DockItems* items = nullptr);

// A configuration profile (XML property list) whose one payload sets the preset's settings (and the sections
// its `items` hold) in the Dock's preference domain. `uuid` (without braces) identifies the profile; the
// payload's is derived from it. Throws TweakTypeError for tweaks a load would refuse.
[[nodiscard]] QByteArray presetProfile(const Preset& preset, const QString& uuid, const DockItems* items = nullptr);

} // namespace baylo
