#include "app/dock/dialogs.h"
#include "app/dock/homestate.h"

#include <QTimer>

#include <utility>

namespace baylo {

void HomeState::showToast(const QString& message, bool err)
{
    // Only the toast of a change that left a snapshot can take it back; a failed change left the Dock alone.
    const bool undoable = !err && std::exchange(m_snapshotSinceToast, false);
    assignToast(message, err, undoable ? QStringLiteral("Undo") : QString());
    // Each toast schedules its own clear, which empties whatever is shown by then. The timer is bound
    // to this object, so it dies with it.
    QTimer::singleShot(kToastDuration, this, [this] { assignToast(QString(), m_toastErr); });
}

// Both fields change before either signal, so a listener never sees a message with the last one's colour.
void HomeState::assignToast(const QString& message, bool err, const QString& action)
{
    const bool messageChanged = std::exchange(m_toastMsg, message) != message;
    const bool errChanged = std::exchange(m_toastErr, err) != err;
    if (std::exchange(m_toastAction, action) != action)
        emit toastActionChanged();
    if (messageChanged)
        emit toastMsgChanged();
    if (errChanged)
        emit toastErrChanged();
}

QCoro::Task<bool> HomeState::confirm(QString title, QString body, QString confirmLabel, ConfirmRole role)
{
    if (!m_dialogs)
        co_return false;
    auto question = m_dialogs->confirm(title, body, confirmLabel, role);
    const bool yes = co_await question;
    co_return yes;
}

} // namespace baylo
