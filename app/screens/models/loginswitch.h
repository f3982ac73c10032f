#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace baylo {

class HomeScreen;

// The "Start at login" switch: the system's login item, off until the user turns it on. It serves a
// switch row as both its entry (the texts, the value) and its rows (commit).
class LoginSwitch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeScreen* screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool rowEnabled READ available CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString sublabel READ sublabel CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QColor iconColour READ iconColour NOTIFY iconColourChanged)

public:
    explicit LoginSwitch(QObject* parent = nullptr);

    [[nodiscard]] HomeScreen* screen() const;
    void setScreen(HomeScreen* screen);

    // Whether this system has a login item for Baylo at all.
    [[nodiscard]] bool available() const;
    [[nodiscard]] bool value() const { return m_value; }
    [[nodiscard]] static QString name() { return QStringLiteral("startAtLoginSwitch"); }
    [[nodiscard]] static QString label() { return QStringLiteral("Start at login"); }
    [[nodiscard]] static QString sublabel() { return QStringLiteral("Open Baylo in the menu bar at login"); }
    [[nodiscard]] static QString icon() { return QStringLiteral("power"); }
    [[nodiscard]] QColor iconColour() const;

    // Reads the system's record again (the user may have changed it in the system's settings).
    Q_INVOKABLE void refresh();
    // The switch row's toggle; the index is the row's and plays no part.
    Q_INVOKABLE void commit(int index, bool on);

signals:
    void screenChanged();
    void valueChanged();
    void iconColourChanged();

private:
    void setValue(bool value);

    QPointer<HomeScreen> m_screen;
    bool m_value = false;
};

} // namespace baylo
