#pragma once

#include "app/dock/dialogs.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The screens' side of the dialogs interface. A question is shown by the QML dialog bound to this
// object; the dialog hands the answer back through answerConfirm(), answerName() or the edit model's
// save() and cancel(). Only one dialog of each kind is open at a time: a new one dismisses the one
// before (which answers no, nothing or false).
class DialogHost : public QObject, public Dialogs {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY confirmChanged)
    Q_PROPERTY(QColor confirmColour READ confirmColour NOTIFY confirmChanged)
    // The preset being edited while the edit dialog is open, else null.
    Q_PROPERTY(QObject* editModel READ editModel NOTIFY editChanged)

public:
    explicit DialogHost(QObject* parent = nullptr);
    ~DialogHost() override;

    QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel, Argb confirmColor) override;
    // The name dialog of the preset screens listens to nameRequested and answers with answerName().
    // While nothing listens, the question is dismissed at once.
    QCoro::Task<std::optional<QString>> askName() override;
    // The edit dialog shows while editModel is set. While nothing listens to editChanged, the dialog
    // counts as cancelled at once.
    QCoro::Task<bool> editPreset(EditPresetModel* model) override;
    QCoro::Task<> setClipboard(QString text) override;

    [[nodiscard]] bool confirmOpen() const { return m_confirmOpen; }
    [[nodiscard]] QString confirmTitle() const { return m_title; }
    [[nodiscard]] QString confirmBody() const { return m_body; }
    [[nodiscard]] QString confirmLabel() const { return m_label; }
    [[nodiscard]] QColor confirmColour() const { return m_colour; }
    [[nodiscard]] QObject* editModel() const;

    // The open confirmation's answer: true for the confirm button, false for anything else.
    Q_INVOKABLE void answerConfirm(bool yes);
    // The name typed, or null/undefined when the name dialog was dismissed.
    Q_INVOKABLE void answerName(const QVariant& name);
    // Closes the edit dialog: true for Save, false for anything else.
    Q_INVOKABLE void answerEdit(bool saved);

signals:
    void confirmChanged();
    void confirmAnswered(quint64 request, bool yes);
    void nameRequested();
    void nameAnswered(quint64 request, QVariant name);
    void editChanged();
    void editAnswered(quint64 request, bool saved);

private:
    bool m_confirmOpen = false;
    QString m_title;
    QString m_body;
    QString m_label;
    QColor m_colour;
    quint64 m_confirmRequest = 0;
    quint64 m_nameRequest = 0;
    QPointer<EditPresetModel> m_editModel;
    quint64 m_editRequest = 0;
};

} // namespace baylo
