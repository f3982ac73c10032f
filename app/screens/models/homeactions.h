#pragma once

#include "app/core/appcore.h"
#include "app/screens/models/toasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The second action of a toast that says what a rule did.
inline constexpr auto kPauseRulesAction = "Don't switch automatically for an hour";

// What the home screen's controls start: each runs its operation without waiting for it and shows what the
// operation said as a toast. Presets are named by id; an id no longer in the list does nothing.
class HomeActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")

public:
    HomeActions(AppCore& core, ToastModel& toasts, QObject* parent = nullptr);

    Q_INVOKABLE void switchToMinimal();
    Q_INVOKABLE void switchToNormal();
    Q_INVOKABLE void factoryReset();
    Q_INVOKABLE void addSpacer();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void chooseHistoryEntry(const QString& file);
    Q_INVOKABLE void savePreset();
    // Asks first unless `askFirst` is false (a key the user set for it).
    Q_INVOKABLE void loadPreset(const QString& id, bool askFirst = true);
    Q_INVOKABLE void deletePreset(const QString& id);
    Q_INVOKABLE void editPreset(const QString& id);
    Q_INVOKABLE void exportPreset(const QString& id);
    Q_INVOKABLE void importPreset();
    // The toast's action button: takes back the change the toast speaks of.
    Q_INVOKABLE void triggerToastAction();
    // Its second action: a rule's toast asks for the rules to rest an hour.
    Q_INVOKABLE void triggerToastSecondAction();
    // A control's writer and a timing row's "Reset" link.
    void writeSetting(const DockKey& k, const QVariant& value);
    void resetSetting(const DockKey& k);

    // Shows what the operation said once it ends.
    void present(QCoro::Task<Outcome> operation);
    // What a rule applied, with the toast's offer to pause the rules.
    void presentRule(QCoro::Task<Outcome> operation);

    // The id of the preset this window loaded last; empty before the first.
    [[nodiscard]] const QString& lastLoadedPreset() const { return m_lastLoaded; }

signals:
    void pauseRulesRequested();

private:
    AppCore& m_core;
    QPointer<ToastModel> m_toasts;
    QString m_lastLoaded;
};

} // namespace baylo
