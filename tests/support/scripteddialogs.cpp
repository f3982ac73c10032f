/*
 * Each dialog records the request and takes its scripted answer before waiting out `delay`, so
 * overlapping dialogs get answers in the order they were opened.
 */
#include "tests/support/scripteddialogs.h"

#include "app/presets/editpresetmodel.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace baylo::test {

namespace {

QCoro::Task<> wait(std::chrono::milliseconds ms)
{
    // Without a delay the dialog finishes without suspending, so it needs no running event loop.
    if (ms.count() <= 0)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await qCoro(timer).waitForTimeout();
}

} // namespace

QCoro::Task<bool> ScriptedDialogs::confirm(QString title, QString body, QString confirmLabel, ConfirmRole role)
{
    asked.append({title, body, confirmLabel, role});
    const bool answer = confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    co_await wait(delay);
    co_return answer;
}

QCoro::Task<std::optional<QString>> ScriptedDialogs::askName()
{
    ++nameRequests;
    std::optional<QString> answer = names.isEmpty() ? std::nullopt : names.takeFirst();
    co_await wait(delay);
    co_return answer;
}

QCoro::Task<bool> ScriptedDialogs::editPreset(EditPresetModel* model)
{
    ++editRequests;
    // An exhausted list and an empty function both count as Cancel. The script changes the model
    // before the wait; the model isn't touched afterwards.
    const auto script = edits.isEmpty() ? std::function<bool(EditPresetModel&)>() : edits.takeFirst();
    const bool saved = script ? script(*model) : false;
    co_await wait(delay);
    co_return saved;
}

} // namespace baylo::test
