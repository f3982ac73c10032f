#pragma once

#include "app/dock/dockkeys.h"
#include "app/storage/json.h"

#include <QMetaType>
#include <QString>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

// Errors: reading, checking and writing presets throws a std::runtime_error subclass (PresetFormatError,
// FileError, TweakTypeError) whose what() is logged as it is; the preset operations on HomeState catch
// them and never throw.

namespace baylo {

// A decoded index element that does not describe a preset.
using PresetFormatError = FormatError;

// One saved Dock configuration. Immutable: a change builds a new record with the same id.
class Preset {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString date READ date CONSTANT)
    Q_PROPERTY(int appCount READ appCount CONSTANT)
    Q_PROPERTY(QString plist READ plist CONSTANT)

public:
    Preset() = default;
    Preset(QString id, QString name, QString date, int appCount, Tweaks tweaks);

    [[nodiscard]] const QString& id() const { return m_id; }
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QString& date() const { return m_date; }
    [[nodiscard]] int appCount() const { return m_appCount; }
    [[nodiscard]] const Tweaks& tweaks() const { return m_tweaks; }
    // Whether the id can name a file: only ids of digits do (an index copied from elsewhere may hold
    // any text, "../Library/Preferences/com.apple.dock" included).
    [[nodiscard]] bool namesFile() const { return isPresetFileId(m_id); }
    // The preset's property-list file: presetFolder() + "/" + id + ".plist"; empty unless namesFile().
    [[nodiscard]] QString plist() const;

    // 1 to 19 ASCII digits: what a save gives out, and all that may become part of a path.
    [[nodiscard]] static bool isPresetFileId(const QString& id);

    // The five members "id", "name", "date", "appCount", "tweaks", in that order.
    [[nodiscard]] nlohmann::ordered_json toJson() const;
    // Throws PresetFormatError naming the member that is absent or of the wrong kind.
    [[nodiscard]] static Preset fromJson(const nlohmann::ordered_json& object);

    friend bool operator==(const Preset&, const Preset&) = default;

private:
    QString m_id;
    QString m_name;
    QString m_date;
    int m_appCount = 0;
    Tweaks m_tweaks = Tweaks::object();
};

// The preset folder: $HOME (or "/tmp" when HOME is unset) + "/.baylo_presets". Read on every call.
[[nodiscard]] QString presetFolder();
// The index file inside it.
[[nodiscard]] QString presetIndexFile();

// Local date and time as "YYYY-MM-DDTHH:MM:SS.mmm", plus three digits of microseconds when they are not zero.
// Fixed-width fields, so plain text order is time order.
[[nodiscard]] QString presetDate(std::chrono::system_clock::time_point when);

} // namespace baylo

Q_DECLARE_METATYPE(baylo::Preset)
