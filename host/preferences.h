#pragma once

#include "engine/services.h"

namespace baylo::host {

// Key-value preferences in the platform's settings store (QSettings, organisation and program name): the
// window's and the command line's alike.
class SettingsPreferences : public engine::KeyValuePreferences {
public:
    [[nodiscard]] bool setString(const QString& key, const QString& value) override;
    [[nodiscard]] QString string(const QString& key) const override;
};

} // namespace baylo::host
