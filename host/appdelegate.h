#pragma once

#include <QCborMap>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;
class QWindow;

namespace baylo::host {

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

    // Creates, shows and configures the status item afresh; answers
    // {"visible": bool, "length": -2.0 (or 0 without a status item), "hasImage": bool}.
    [[nodiscard]] QCborMap ensureStatusItemVisible();

    // A click on the status item: the right button opens the menu, every other click toggles.
    void statusItemClicked(QSystemTrayIcon::ActivationReason reason);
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

    // 18 × 18 points: a rounded rectangle with three dots, black, marked as a mask (template) image.
    [[nodiscard]] static QIcon makeStatusBarIcon();

private:
    void configureStatusItem();
    void showStatusMenu();
    void addHistoryActions(QMenu* menu);

    QPointer<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_statusMenu;
};

} // namespace baylo::host
