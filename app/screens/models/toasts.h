#pragma once

#include "app/dock/outcome.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace baylo {

// The toast under the window's header: what the last operation said. Each toast is shown its full 4 s: a
// new one starts the time again; an error toast is drawn red; a change that left an undo snapshot offers "Undo".
class ToastModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool error READ error NOTIFY errorChanged)
    // The toast's action ("Undo"), empty when it has none.
    Q_PROPERTY(QString action READ action NOTIFY actionChanged)
    // A second action beside it (a rule's "Don't switch automatically for an hour"), empty when it has none.
    Q_PROPERTY(QString secondAction READ secondAction NOTIFY actionChanged)

public:
    static constexpr std::chrono::milliseconds kDuration{4000};

    explicit ToastModel(QObject* parent = nullptr);

    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool error() const { return m_error; }
    [[nodiscard]] QString action() const { return m_action; }
    [[nodiscard]] QString secondAction() const { return m_secondAction; }

    // Shows `message` for 4 s from now, replacing whatever was shown.
    void show(const QString& message, bool error = false);
    // What an operation said: nothing when it has no message; an error toast when it failed; "Undo" when it left
    // a snapshot; `secondAction` beside it.
    void show(const Outcome& outcome, const QString& secondAction = {});
    // Empties the toast now (its action was taken).
    void clear();

signals:
    void messageChanged();
    void errorChanged();
    void actionChanged();

private:
    void present(const QString& message, bool error, const QString& action, const QString& secondAction = {});
    void assign(const QString& message, bool error, const QString& action, const QString& secondAction);

    // One clear for whatever is shown: an earlier toast's time never cuts a later one short.
    QTimer* m_clear;
    QString m_message;
    bool m_error = false;
    QString m_action;
    QString m_secondAction;
};

} // namespace baylo
