#pragma once

#include "engine/services.h"

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class QMenu;
class QWindow;

namespace baylo::host {

// The drawing of the status icon: a template image that macOS tints for its menu bar, or a dark or a
// light drawing for a panel that shows the icon as it is.
enum class StatusIconTone { Template, Dark, Light };

// What a click on the status item does. On macOS a click with the Control key held is a right click,
// which Qt reports as a left click with that key among the modifiers (as Qt::MetaModifier: Qt swaps
// Command and Control there).
enum class StatusClick { OpenMenu, ToggleWindow, Nothing };
[[nodiscard]] StatusClick statusClickAction(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers,
                                            bool macOS);

// The tone that shows on a panel of this colour: light on a dark panel, dark on a light one.
[[nodiscard]] StatusIconTone statusIconToneFor(const QColor& panel);

// The host's application delegate: the status item with its icon and menu, and the window's
// show/hide rules around it.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr double kSquareLength = -2.0;

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Launch: accessory policy, status item, the window hidden on the next turn of the event loop.
    void applicationDidFinishLaunching();
    // Hiding or closing the window never ends the program.
    [[nodiscard]] bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // Another launch while this one runs: the window is hidden and nothing else happens.
    bool applicationShouldHandleReopen();
    [[nodiscard]] bool applicationSupportsSecureRestorableState() const { return false; }

    // Creates, shows and configures the status item afresh; answers its state (length -2.0, or 0 without a
    // status item).
    [[nodiscard]] engine::StatusItemState ensureStatusItemVisible();

    // A click on the status item: the right button (or on macOS a Control-click) opens the menu, every
    // other click toggles.
    void statusItemClicked(QSystemTrayIcon::ActivationReason reason);
    // The status menu, at `at` or else under the status item (or the pointer); it takes the keyboard.
    void openStatusMenu(std::optional<QPoint> at = std::nullopt);
    // Hidden, minimised, or shown behind another window: anchored show. Shown and focused: hide.
    void toggleMainWindow();

    void showWindowFromMenu();
    void hideWindowFromMenu();
    void quitFromMenu();

    // The MainHostWindow if there is one, else the program's first window of its own, else null.
    [[nodiscard]] QWindow* mainWindow() const;
    // Restore, place under the status item, bring to the front and take the focus.
    void showAnchored(QWindow* window);
    void positionWindowUnderStatusItem(QWindow* window) const;
    // Hide, or minimise where the desktop has no status item to bring the window back from.
    static void hideWindow(QWindow* window);

    [[nodiscard]] QSystemTrayIcon* statusItem() const { return m_statusItem; }
    [[nodiscard]] QMenu* statusMenu();

    // 18 × 18 points: a rounded rectangle with three dots. The template is black and marked as a mask
    // image; the dark and light drawings are near-black and white and are not masks.
    [[nodiscard]] static QIcon makeStatusBarIcon(StatusIconTone tone = StatusIconTone::Template);
    // The tone for this platform: the template on macOS; elsewhere the one that suits the panel, as an
    // X11 tray shows it, else as the system's palette has it.
    [[nodiscard]] StatusIconTone statusIconTone() const;
    [[nodiscard]] StatusIconTone currentIconTone() const { return m_iconTone; }

protected:
    // Follows the system's palette (a change of light or dark scheme) with the status icon.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configureStatusItem();
    void updateStatusIcon();
    void addHistoryActions(QMenu* menu);

    QPointer<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_statusMenu;
    StatusIconTone m_iconTone = StatusIconTone::Template; // of the icon shown
};

} // namespace baylo::host
