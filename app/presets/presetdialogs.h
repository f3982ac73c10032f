#pragma once

#include "app/dock/dialogs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace baylo {

class EditPresetModel;

// The questions only the presets ask, beside the Dock's own.
class PresetDialogs : public Dialogs {
public:
    // The name of a new preset exactly as typed (untrimmed), or nothing when cancelled or dismissed.
    virtual QCoro::Task<std::optional<QString>> askName() = 0;

    // The edit-preset dialog over `model`, which holds the preset's values while it is open. True when
    // closed with Save (the caller then takes model->result()); false for Cancel or a click outside.
    virtual QCoro::Task<bool> editPreset(EditPresetModel* model) = 0;
};

} // namespace baylo
