#pragma once

#include "engine/services.h"
#include "host/mainhostwindow.h"

#include <QPointer>

#include <vector>

// Errors: a platform service that cannot do what it is asked answers false (Qt's own complaints are
// printed as warnings); a status item that cannot be seen says why. Nothing here throws.

namespace baylo::host {

// Window management over the MainHostWindow.
class WindowService : public QObject, public engine::WindowManager {
    Q_OBJECT
public:
    WindowService(MainHostWindow* window, std::shared_ptr<engine::ScreenInfo> screens);

    QCoro::Task<bool> ensureInitialized() override;
    QCoro::Task<bool> waitUntilReadyToShow(engine::WindowOptions options, std::function<void()> ready) override;
    QCoro::Task<bool> setSkipTaskbar(bool skip) override;
    QCoro::Task<bool> setPreventClose(bool prevent) override;
    QCoro::Task<bool> hide() override;
    QCoro::Task<bool> minimize() override;
    QCoro::Task<bool> close() override;
    QCoro::Task<bool> startDragging() override;
    [[nodiscard]] bool isVisible() const override;
    bool toggleShown() override;
    QCoro::Task<bool> nextFrame(std::chrono::milliseconds limit) override;
    void addListener(engine::WindowListener* listener) override;
    void removeListener(engine::WindowListener* listener) override;

    // The synchronous parts, shared with the host's own code.
    void applyOptions(const engine::WindowOptions& options);
    bool applySkipTaskbar(bool skip);
    [[nodiscard]] MainHostWindow* window() const { return m_window; }

private:
    [[nodiscard]] bool onScreen() const;
    void notifyOnScreen();
    template <typename Event>
    void notify(Event event);

    QPointer<MainHostWindow> m_window;
    std::shared_ptr<engine::ScreenInfo> m_screens;
    std::vector<engine::WindowListener*> m_listeners;
    bool m_onScreen = false;
};

class StandardFileLocations : public engine::FileLocations {
public:
    [[nodiscard]] QString applicationCacheDirectory() const override;
};

// Qt's file dialog: the native panel on macOS, Qt's own elsewhere.
class DesktopFileDialogs : public engine::FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseFile(engine::FileChoice choice) override;
};

class DesktopScreenInfo : public engine::ScreenInfo {
public:
    [[nodiscard]] QList<engine::ScreenDescription> screens() const override;
    [[nodiscard]] std::optional<engine::ScreenDescription> primaryScreen() const override;
};

// The application delegate's status item.
class HostStatusItem : public engine::StatusItem {
public:
    Answer ensureVisible() override;
};

// The app library's drawing surface: the window's Qt Quick view.
class ViewSurface : public engine::AppSurface {
public:
    explicit ViewSurface(MainHostWindow* window)
        : m_window(window)
    {
    }
    [[nodiscard]] bool runApp(const QUrl& root) override;
    [[nodiscard]] MainHostWindow* window() const { return m_window; }

private:
    QPointer<MainHostWindow> m_window;
};

#ifdef Q_OS_MACOS
// The Finder's icons, through NSWorkspace (macos.mm).
[[nodiscard]] std::shared_ptr<engine::FileIcons> finderIcons();
#endif

// Hands the app library every platform service, the window's among them.
void registerPlatformServices(MainHostWindow* window);
// Drops whatever of them belongs to `window`.
void unregisterPlatformServices(MainHostWindow* window);

} // namespace baylo::host
