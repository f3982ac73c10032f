#include "app/screens/models/toasts.h"

#include <QTimer>

#include <utility>

namespace baylo {

ToastModel::ToastModel(QObject* parent)
    : QObject(parent)
    , m_clear(new QTimer(this))
{
    m_clear->setSingleShot(true);
    // Never early: a coarse timer may fire up to 5 % before its time.
    m_clear->setTimerType(Qt::PreciseTimer);
    m_clear->setInterval(kDuration);
    connect(m_clear, &QTimer::timeout, this, [this] { assign(QString(), m_error, QString(), QString()); });
}

void ToastModel::show(const QString& message, bool error) { present(message, error, QString()); }

void ToastModel::present(const QString& message, bool error, const QString& action, const QString& secondAction)
{
    assign(message, error, action, secondAction);
    m_clear->start();
}

void ToastModel::show(const Outcome& outcome, const QString& secondAction)
{
    if (outcome.message.isEmpty())
        return;
    // Only a change that left a snapshot can be taken back; a failed change left the Dock alone.
    const bool undoable = outcome.ok() && outcome.undoable;
    present(outcome.message, outcome.failed(), undoable ? QStringLiteral("Undo") : QString(), secondAction);
}

void ToastModel::clear()
{
    m_clear->stop();
    assign(QString(), m_error, QString(), QString());
}

// Both fields change before either signal, so a listener never sees a message with the last one's colour.
void ToastModel::assign(const QString& message, bool error, const QString& action, const QString& secondAction)
{
    const bool messageChanged = std::exchange(m_message, message) != message;
    const bool errorChanged = std::exchange(m_error, error) != error;
    const bool actionChanged = std::exchange(m_action, action) != action;
    if (std::exchange(m_secondAction, secondAction) != secondAction || actionChanged)
        emit this->actionChanged();
    if (messageChanged)
        emit this->messageChanged();
    if (errorChanged)
        emit this->errorChanged();
}

} // namespace baylo
