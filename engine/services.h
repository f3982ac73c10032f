#pragma once

#include "engine/messenger.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Errors: nothing in the engine throws. Platform services answer false (or nullopt, or null for a
// missing service); a channel call answers with a MethodResult that carries the error.

namespace baylo::engine {

// Names under which the host registers the platform plug-ins.
namespace plugin {
inline constexpr const char* fileLocations = "file_locations";
inline constexpr const char* screenInfo = "screen_info";
inline constexpr const char* keyValuePreferences = "key_value_preferences";
inline constexpr const char* windowManagement = "window_management";
inline constexpr const char* loginItem = "login_item";
inline constexpr const char* fileDialogs = "file_dialogs";
} // namespace plugin

// The key-value preference store of the platform (QSettings in the host, a fake in tests).
class KeyValuePreferences {
public:
    virtual ~KeyValuePreferences() = default;
    // Returns false when the store could not save the value.
    [[nodiscard]] virtual bool setString(const QString& key, const QString& value) = 0;
    // The stored value, or a null string when there is none.
    [[nodiscard]] virtual QString string(const QString& key) const = 0;
};

// Where the platform wants files of each kind kept.
class FileLocations {
public:
    virtual ~FileLocations() = default;
    [[nodiscard]] virtual QString applicationCacheDirectory() const = 0;
};

// One display, in logical pixels of the desktop's coordinate space (y grows downwards).
struct ScreenDescription {
    QRect frame;
    QRect visibleFrame; // without panels, menu bar and Dock
    double scaleFactor = 1.0;

    bool operator==(const ScreenDescription&) const = default;
};

class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    [[nodiscard]] virtual QList<ScreenDescription> screens() const = 0;
    [[nodiscard]] virtual std::optional<ScreenDescription> primaryScreen() const = 0;
};

// Starting the program when the user logs in: a login item on macOS, an autostart entry elsewhere.
// Off until the user turns it on; the system's own record is the truth, nothing is kept beside it.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    // False when the system refused; the state is then what isEnabled says.
    [[nodiscard]] virtual bool setEnabled(bool enabled) = 0;
};

// Where the user picks a file to read or write: the platform's own file dialog.
struct FileChoice {
    bool save = false;
    QString title;
    QString suggestedName;   // a save's proposed file name
    QStringList nameFilters; // "Baylo preset (*.baylo)", …; the first is selected
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's path, or nothing when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFile(FileChoice choice) = 0;
};

enum class TitleBarStyle { Normal, Hidden };

// What the app library asks of its window once it is ready to show. Unset fields are left alone.
struct WindowOptions {
    std::optional<QSize> size;
    std::optional<QSize> minimumSize;
    bool center = false;
    std::optional<quint32> backgroundArgb; // alpha in the top byte; 0 is fully transparent
    std::optional<bool> skipTaskbar;
    std::optional<QString> title;
    TitleBarStyle titleBarStyle = TitleBarStyle::Normal;
    bool windowButtonVisibility = true;
};

// Receives the window's events while it is subscribed.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    // A close request arrived while closing is prevented.
    virtual void onWindowClose() {}
    // The window came on screen, or left it (hidden or minimised).
    virtual void onWindowShow() {}
    virtual void onWindowHide() {}
};

// The app library's one window. Every operation reports whether it was carried out.
class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual QCoro::Task<bool> ensureInitialized() = 0;
    // Applies the options, then starts `ready` once without waiting for it.
    virtual QCoro::Task<bool> waitUntilReadyToShow(WindowOptions options, std::function<void()> ready) = 0;
    virtual QCoro::Task<bool> setSkipTaskbar(bool skip) = 0;
    // While prevented, a close request becomes onWindowClose for the listeners.
    virtual QCoro::Task<bool> setPreventClose(bool prevent) = 0;
    virtual QCoro::Task<bool> hide() = 0;
    virtual QCoro::Task<bool> minimize() = 0;
    virtual QCoro::Task<bool> close() = 0;
    // Lets the user move the frameless window with the pointer that is down now.
    virtual QCoro::Task<bool> startDragging() = 0;
    // On screen: shown and not minimised.
    [[nodiscard]] virtual bool isVisible() const = 0;
    // Completes once the window's next frame is on screen: true, or false when the window is not on
    // screen or no frame came within `limit`.
    virtual QCoro::Task<bool> nextFrame(std::chrono::milliseconds limit)
    {
        Q_UNUSED(limit);
        co_return false;
    }
    virtual void addListener(WindowListener* listener) = 0;
    virtual void removeListener(WindowListener* listener) = 0;
};

// The surface the engine draws the app library's UI into.
class AppSurface {
public:
    virtual ~AppSurface() = default;
    // Loads the root QML document; false when it could not be loaded.
    [[nodiscard]] virtual bool runApp(const QUrl& root) = 0;
};

// Where the app library finds the engine and the platform services the host registered. The host
// registers each service under its plug-in's name before the app library starts; a missing service
// reads as null.
class Services {
public:
    static Services& instance();

    void setPreferences(std::shared_ptr<KeyValuePreferences> prefs) { m_prefs = std::move(prefs); }
    [[nodiscard]] std::shared_ptr<KeyValuePreferences> preferences() const { return m_prefs; }

    void setFileLocations(std::shared_ptr<FileLocations> locations) { m_locations = std::move(locations); }
    [[nodiscard]] std::shared_ptr<FileLocations> fileLocations() const { return m_locations; }

    void setScreenInfo(std::shared_ptr<ScreenInfo> info) { m_screens = std::move(info); }
    [[nodiscard]] std::shared_ptr<ScreenInfo> screenInfo() const { return m_screens; }

    void setWindowManager(std::shared_ptr<WindowManager> manager) { m_window = std::move(manager); }
    [[nodiscard]] std::shared_ptr<WindowManager> windowManager() const { return m_window; }

    void setLoginItem(std::shared_ptr<LoginItem> item) { m_loginItem = std::move(item); }
    [[nodiscard]] std::shared_ptr<LoginItem> loginItem() const { return m_loginItem; }

    void setFileDialogs(std::shared_ptr<FileDialogs> dialogs) { m_fileDialogs = std::move(dialogs); }
    [[nodiscard]] std::shared_ptr<FileDialogs> fileDialogs() const { return m_fileDialogs; }

    void setSurface(std::shared_ptr<AppSurface> surface) { m_surface = std::move(surface); }
    [[nodiscard]] std::shared_ptr<AppSurface> surface() const { return m_surface; }

    void setMessenger(BinaryMessenger* messenger) { m_messenger = messenger; }
    [[nodiscard]] BinaryMessenger* messenger() const { return m_messenger; }

    // Whether the service registered under a plug-in name is there.
    [[nodiscard]] bool has(const QString& pluginName) const;

    // Forgets every service (tests start from a clean registry).
    void clear();

private:
    std::shared_ptr<KeyValuePreferences> m_prefs;
    std::shared_ptr<FileLocations> m_locations;
    std::shared_ptr<ScreenInfo> m_screens;
    std::shared_ptr<WindowManager> m_window;
    std::shared_ptr<LoginItem> m_loginItem;
    std::shared_ptr<FileDialogs> m_fileDialogs;
    std::shared_ptr<AppSurface> m_surface;
    QPointer<BinaryMessenger> m_messenger;
};

} // namespace baylo::engine
