#pragma once

#include "engine/services.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace baylo {

class EditPresetModel;

// What the confirm button of a question stands for; the screens give each role its colour.
enum class ConfirmRole {
    Accent,      // goes ahead in the current mode
    Destructive, // loses something for good
};

// The modal questions and the clipboard, behind one interface so that every operation runs without a
// window: the screens implement it with QML dialogs, tests with a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A yes/no question. True only when the confirm button was chosen; a dialog closed any other way
    // answers false.
    virtual QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel, ConfirmRole role) = 0;

    // The name of a new preset exactly as typed (untrimmed), or nothing when cancelled or dismissed.
    virtual QCoro::Task<std::optional<QString>> askName() = 0;

    // The edit-preset dialog over `model`, which holds the preset's values while it is open. True when
    // closed with Save (the caller then takes model->result()); false for Cancel or a click outside.
    virtual QCoro::Task<bool> editPreset(EditPresetModel* model) = 0;

    // Completes once the clipboard holds `text`.
    virtual QCoro::Task<> setClipboard(QString text) = 0;

    // A file to read or write, chosen in the platform's file dialog; nothing when cancelled or when there
    // is no file dialog.
    virtual QCoro::Task<std::optional<QString>> chooseFile(engine::FileChoice choice);
};

} // namespace baylo
