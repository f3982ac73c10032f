/*
 * Answers what the desktop allows from Qt's platform name and tray query, and keeps the delegate
 * and the tray override in function-local statics that last for the whole process.
 */
#include "host/application.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>

namespace baylo::host {

namespace {

// A QPointer doesn't own the delegate and reads null once it is destroyed.
QPointer<QObject>& delegateSlot()
{
    static QPointer<QObject> delegate;
    return delegate;
}

std::optional<bool>& trayOverride()
{
    static std::optional<bool> available;
    return available;
}

} // namespace

void setApplicationDelegate(QObject* delegate) { delegateSlot() = delegate; }

QObject* applicationDelegate() { return delegateSlot(); }

bool statusItemsAvailable()
{
    // A set override wins even when it holds false; only nullopt reaches Qt.
    if (trayOverride())
        return *trayOverride();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void overrideStatusItemsAvailable(std::optional<bool> available) { trayOverride() = available; }

bool windowsCanBePositioned() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool windowsAreAppKits(QStringView platformName) { return platformName == QLatin1String("cocoa"); }

bool windowsAreAppKits() { return windowsAreAppKits(QGuiApplication::platformName()); }

#ifndef Q_OS_MACOS
// Empty bodies let callers skip a platform check.
void useAccessoryActivationPolicy() {}
void activateIgnoringOtherApps() {}
void showOnActiveSpace(QWindow*) {}
#endif

} // namespace baylo::host
