#pragma once

#include "app/dock/dockkeys.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace baylo {

class HomeScreen;
class DockController;

// A hot corner as the window names it: its action's setting and its modifier keys' setting.
struct HotCorner {
    DockSetting action;
    DockSetting modifier;
    const char* name;  // objectName stem: "topLeft"
    const char* label; // "Top-left"
    bool top;
    bool left;
};

// A numbered choice setting's choices for a chooser, each {value, text, checked, enabled}: the offered ones, and a
// retired one only while `current` holds it, then shown as such and not to be chosen. The Dock's own "0" for a
// corner never set counts as None.
[[nodiscard]] QVariantList choiceOptions(const DockKey& k, const QVariant& current);
// A setting of combined bits (modifier keys): each bit {value, text, checked, enabled}.
[[nodiscard]] QVariantList bitOptions(const DockKey& k, const QVariant& current);
// `current` with `bit` added or taken away; `current` when the bit is none of the setting's.
[[nodiscard]] double toggledBits(const DockKey& k, const QVariant& current, qint64 bit);

// "Top-left hot corner: Lock screen", and ", with Shift+Command held" when keys must be held.
[[nodiscard]] QString cornerAccessibleName(const HotCorner& corner, const QVariant& action, const QVariant& modifier);

// The Advanced card's picture of a screen: one entry per corner with what it does and the keys held for it, and
// the choices its menu offers. A retired action a Mac still holds shows as it is and is never offered; the Dock's
// own "0" shows as None.
class HotCornersModel : public QAbstractListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HotCorners)
    Q_PROPERTY(HomeScreen* screen READ screen WRITE setScreen NOTIFY screenChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        LabelRole,
        ActionTextRole,
        KeysTextRole,
        AccessibleNameRole,
        ActiveRole,
        EnabledRole,
        TopRole,
        LeftRole,
    };

    explicit HotCornersModel(QObject* parent = nullptr);

    [[nodiscard]] HomeScreen* screen() const;
    void setScreen(HomeScreen* screen);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The corner's menu: each action {value, text, checked, enabled}, and each modifier key {value, text, checked}.
    Q_INVOKABLE QVariantList actionChoices(int corner) const;
    Q_INVOKABLE QVariantList keyChoices(int corner) const;
    // The corner's writers: a new action; a key added to or taken from those held.
    Q_INVOKABLE void chooseAction(int corner, const QString& value);
    Q_INVOKABLE void toggleKey(int corner, const QString& value);

signals:
    void screenChanged();

private:
    [[nodiscard]] DockController* dock() const;
    [[nodiscard]] bool takesInput() const;
    void refresh();

    QPointer<HomeScreen> m_screen;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace baylo
