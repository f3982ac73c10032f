#include "app/screens/models/toasts.h"

#include <QTimer>

#include <utility>

namespace baylo {

ToastModel::ToastModel(QObject* parent)
    : QObject(parent)
{
}

void ToastModel::show(const QString& message, bool error) { present(message, error, QString()); }

void ToastModel::present(const QString& message, bool error, const QString& action)
{
    assign(message, error, action);
    // Each toast schedules its own clear, which empties whatever is shown by then. The timer is bound
    // to this object, so it dies with it.
    QTimer::singleShot(kDuration, this, [this] { assign(QString(), m_error, QString()); });
}

void ToastModel::show(const Outcome& outcome)
{
    if (outcome.message.isEmpty())
        return;
    // Only a change that left a snapshot can be taken back; a failed change left the Dock alone.
    const bool undoable = outcome.ok() && outcome.undoable;
    present(outcome.message, outcome.failed(), undoable ? QStringLiteral("Undo") : QString());
}

void ToastModel::clear() { assign(QString(), m_error, QString()); }

// Both fields change before either signal, so a listener never sees a message with the last one's colour.
void ToastModel::assign(const QString& message, bool error, const QString& action)
{
    const bool messageChanged = std::exchange(m_message, message) != message;
    const bool errorChanged = std::exchange(m_error, error) != error;
    if (std::exchange(m_action, action) != action)
        emit actionChanged();
    if (messageChanged)
        emit this->messageChanged();
    if (errorChanged)
        emit this->errorChanged();
}

} // namespace baylo
