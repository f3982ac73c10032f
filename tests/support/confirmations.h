#pragma once

#include "app/dock/dialogs.h"
#include "app/runner/waiting.h"

#include <QList>

#include <chrono>

namespace baylo::test {

// The Dock's questions answered from a script, for tests below the presets (ScriptedDialogs answers the
// presets' too). A question the script has no answer for is dismissed: confirm() gives false.
class Confirmations : public Dialogs {
public:
    struct Question {
        QString title;
        QString body;
        QString confirmLabel;
        ConfirmRole role = ConfirmRole::Accent;
    };

    QList<bool> confirmAnswers;
    // How long each question stays open before it answers.
    std::chrono::milliseconds delay{0};
    QList<Question> asked;

    QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel, ConfirmRole role) override
    {
        asked.append({title, body, confirmLabel, role});
        if (delay.count() > 0) {
            auto waited = pause(delay);
            co_await waited;
        }
        co_return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
};

} // namespace baylo::test
