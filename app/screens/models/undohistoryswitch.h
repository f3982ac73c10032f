#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace baylo {

class HomeScreen;

// The "Keep undo history" switch: whether each change first exports the Dock into the history. On unless
// the user turned it off; kept with the other preferences. Entry and rows of a switch row, as LoginSwitch.
class UndoHistorySwitch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeScreen* screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool rowEnabled READ rowEnabled CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString sublabel READ sublabel CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QColor iconColour READ iconColour NOTIFY iconColourChanged)

public:
    explicit UndoHistorySwitch(QObject* parent = nullptr);

    [[nodiscard]] HomeScreen* screen() const;
    void setScreen(HomeScreen* screen);

    [[nodiscard]] bool value() const { return m_value; }
    [[nodiscard]] static bool rowEnabled() { return true; }
    [[nodiscard]] static QString name() { return QStringLiteral("undoHistorySwitch"); }
    [[nodiscard]] static QString label() { return QStringLiteral("Keep undo history"); }
    // Names the platform's own shortcut: ⌘Z on macOS, Ctrl+Z elsewhere.
    [[nodiscard]] static QString sublabel();
    [[nodiscard]] static QString icon() { return QStringLiteral("clockArrow"); }
    [[nodiscard]] QColor iconColour() const;

    // The switch row's toggle; the index is the row's and plays no part.
    Q_INVOKABLE void commit(int index, bool on);

signals:
    void screenChanged();
    void valueChanged();
    void iconColourChanged();

private:
    QPointer<HomeScreen> m_screen;
    bool m_value = true;
};

} // namespace baylo
