#pragma once

#include "app/dock/outcome.h"
#include "app/presets/presetlibrary.h"
#include "app/presets/transfer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace baylo {

// Presets that travel: one preset written to a file (Baylo's own form, a shell script, a configuration profile)
// and a file read back as a new preset.
class PresetTransfer : public QObject {
    Q_OBJECT

public:
    PresetTransfer(PresetLibrary& library, QObject* parent = nullptr);

    // Writes the preset to `path` in one of the export forms.
    QCoro::Task<Outcome> exportPreset(Preset preset, QString path, PresetExport form);
    // Adds the preset the file at `path` describes, under a new id and a name no other preset has; nothing
    // is written unless the whole file checks out. The new preset in `imported`.
    QCoro::Task<Outcome> importPreset(QString path, std::optional<Preset>* imported = nullptr);
    // The preset card's "Export…" and "Import…": the file comes from the platform's file dialog; an export's
    // form follows the name chosen (exportFormFor).
    QCoro::Task<Outcome> exportToChosenFile(Preset preset);
    QCoro::Task<Outcome> importChosenFile();

private:
    PresetLibrary& m_library;
};

} // namespace baylo
