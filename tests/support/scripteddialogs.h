#pragma once

#include "app/presets/presetdialogs.h"
#include "engine/services.h"

#include <QList>

#include <chrono>
#include <functional>

namespace baylo::test {

// Answers the dialogs from a script and records what was asked. A question the script has no answer
// for is dismissed: confirm() gives false, askName() nothing.
class ScriptedDialogs : public PresetDialogs {
public:
    struct Question {
        QString title;
        QString body;
        QString confirmLabel;
        ConfirmRole role = ConfirmRole::Accent;
    };

    QList<bool> confirmAnswers;
    QList<std::optional<QString>> names;
    // One per edit dialog: works the controls of the model and answers true for Save, false for Cancel.
    QList<std::function<bool(EditPresetModel&)>> edits;
    // How long each dialog stays open before it answers.
    std::chrono::milliseconds delay{0};

    QList<Question> asked;
    int nameRequests = 0;
    int editRequests = 0;

    QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel, ConfirmRole role) override;
    QCoro::Task<std::optional<QString>> askName() override;
    QCoro::Task<bool> editPreset(EditPresetModel* model) override;
};

// The platform's file dialog, answered from a list; records what it was asked.
struct ScriptedFileDialogs : engine::FileDialogs {
    QList<std::optional<QString>> answers;
    QList<engine::FileChoice> asked;
    QCoro::Task<std::optional<QString>> chooseFile(engine::FileChoice choice) override
    {
        asked.append(choice);
        co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};

} // namespace baylo::test
