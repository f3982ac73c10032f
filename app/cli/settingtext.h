#pragma once

#include "app/dock/dockkeys.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// How the command line names the settings and writes their values.

namespace baylo::cli {

// The setting a name stands for: its tweak key ("size", "pos") or its key in the Dock's domain ("tilesize").
[[nodiscard]] const DockKey* findSetting(const QString& name);

// A value typed on the command line for `k`, checked against the row's type and range: flags take
// true/false, yes/no, on/off, 1/0; sizes and timings a number within the slider's range; choices one of
// their values. Empty `error` on success.
struct ParsedValue {
    QVariant value;
    QString error;
};
[[nodiscard]] ParsedValue parseSettingValue(const DockKey& k, const QString& text);

// What `k` accepts, for messages and help: "true or false", "a number from 16 to 128", "bottom, left or right".
[[nodiscard]] QString acceptedValues(const DockKey& k);

// The words a shell offers for `k`'s value: true and false, a choice's values; none for a number.
[[nodiscard]] QStringList valueWords(const DockKey& k);

// A tweak value as a person reads it: true/false, numbers as the log writes them, texts bare.
[[nodiscard]] QString valueText(const Tweaks& value);

} // namespace baylo::cli
