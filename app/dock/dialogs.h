#pragma once

#include "engine/services.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace baylo {

// What the confirm button of a question stands for; the screens give each role its colour.
enum class ConfirmRole {
    Accent,      // goes ahead in the current mode
    Destructive, // loses something for good
};

// The modal questions, behind one interface so that every operation runs without a window: the screens
// implement it with QML dialogs, the command line on the terminal, tests with a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A yes/no question. True only when the confirm button was chosen; a dialog closed any other way
    // answers false.
    virtual QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel, ConfirmRole role) = 0;

    // A file to read or write, chosen in the platform's file dialog; nothing when cancelled or when there
    // is no file dialog.
    virtual QCoro::Task<std::optional<QString>> chooseFile(engine::FileChoice choice);
};

} // namespace baylo
