#pragma once

#include "app/presets/editpresetmodel.h"
#include "app/presets/presetdialogs.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The screens' side of the dialogs interface. The confirmation is shown by the QML dialog bound to
// this object, which hands the answer back through answerConfirm(); only one is open at a time, and a
// new one dismisses the one before (which answers false). The preset dialogs listen to their request
// signals and answer through answerName() and answerEditPreset(); a request that nothing listens to is
// dismissed at once.
class DialogHost : public QObject, public PresetDialogs {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY confirmChanged)
    // The screens colour the confirm button by its role (Theme.confirmButton).
    Q_PROPERTY(bool confirmDestructive READ confirmDestructive NOTIFY confirmChanged)

public:
    explicit DialogHost(QObject* parent = nullptr);
    ~DialogHost() override;

    QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel, ConfirmRole role) override;
    QCoro::Task<std::optional<QString>> askName() override;
    QCoro::Task<bool> editPreset(EditPresetModel* model) override;
    // Completes once the clipboard holds `text`.
    QCoro::Task<> setClipboard(QString text);

    [[nodiscard]] bool confirmOpen() const { return m_confirmOpen; }
    [[nodiscard]] QString confirmTitle() const { return m_title; }
    [[nodiscard]] QString confirmBody() const { return m_body; }
    [[nodiscard]] QString confirmLabel() const { return m_label; }
    [[nodiscard]] ConfirmRole confirmRole() const { return m_role; }
    [[nodiscard]] bool confirmDestructive() const { return m_role == ConfirmRole::Destructive; }

    // The open confirmation's answer: true for the confirm button, false for anything else.
    Q_INVOKABLE void answerConfirm(bool yes);
    // The name typed, or null/undefined when the name dialog was dismissed.
    Q_INVOKABLE void answerName(const QVariant& name);
    // True when the edit dialog was closed with Save.
    Q_INVOKABLE void answerEditPreset(bool saved);

signals:
    void confirmChanged();
    void confirmAnswered(quint64 request, bool yes);
    void nameRequested();
    void editPresetRequested(EditPresetModel* model);
    // The answer to the preset dialog request numbered `request`.
    void answered(quint64 request, QVariant answer);

private:
    bool m_confirmOpen = false;
    QString m_title;
    QString m_body;
    QString m_label;
    ConfirmRole m_role = ConfirmRole::Accent;
    QCoro::Task<QVariant> answerTo(quint64 request);

    quint64 m_confirmRequest = 0;
    quint64 m_requests = 0;
    quint64 m_nameRequest = 0; // 0: no name dialog open
    quint64 m_editRequest = 0;
};

} // namespace baylo
