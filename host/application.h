#pragma once

#include <QObject>
#include <QStringView>

class QWindow;

#include <optional>

namespace baylo::host {

// The application object's delegate (one AppDelegate while the program runs; tests remove it).
void setApplicationDelegate(QObject* delegate);
[[nodiscard]] QObject* applicationDelegate();

// Whether the desktop can show a status item. Without one, the window must stay reachable some other way.
[[nodiscard]] bool statusItemsAvailable();
// Tests on a platform without a tray pretend either way; nullopt asks the platform again.
void overrideStatusItemsAvailable(std::optional<bool> available);

// Whether the program may place its own windows; Wayland places them itself.
[[nodiscard]] bool windowsCanBePositioned();

// Whether the windows are AppKit's, whose ids are NSViews. Under the offscreen or minimal platform (the
// tests, on a Mac too) a window's id is a plain number and NSApp is not the program's to change.
[[nodiscard]] bool windowsAreAppKits(QStringView platformName);
[[nodiscard]] bool windowsAreAppKits();

// The steps below act only where windowsAreAppKits().
// No Dock icon and no menu bar of its own (macOS only; elsewhere the window skips the task bar).
void useAccessoryActivationPolicy();
// Takes the focus even though the program has no Dock icon (macOS only).
void activateIgnoringOtherApps();
// Shows the window on the Space in front, a full-screen app's included (macOS only).
void showOnActiveSpace(QWindow* window);

} // namespace baylo::host
