#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The seam between the host (the program's window, status item and platform) and the app library: plain
// interfaces that the host implements and hands over before the app library starts, and one object of
// signals for what the host hears on the app library's behalf. Both sides run on the GUI thread.
// Errors: nothing here throws. Services answer false (or nullopt, or null for a missing service).

namespace baylo::engine {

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
    QString name; // as the platform names the display ("Built-in Retina Display", an output such as "HDMI-1")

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
    bool folder = false;     // a folder is chosen, not a file (outside macOS an app is one)
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's path, or nothing when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFile(FileChoice choice) = 0;
};

// The picture the platform shows for a file, a folder or an app (the Finder's on macOS).
class FileIcons {
public:
    virtual ~FileIcons() = default;
    // PNG data about `pixels` square; empty when the platform has none for `path`.
    [[nodiscard]] virtual QByteArray iconFor(const QString& path, int pixels) = 0;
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
    // As a click on the status item: shown (in front, with the focus) unless it is shown in front already, then
    // hidden. False when there is no window to show.
    virtual bool toggleShown() { return false; }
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

// The status item in the menu bar (a tray icon elsewhere), through which the user opens the window.
struct StatusItemState {
    bool visible = false;
    double length = 0.0; // -2 is a square item; 0 when there is none
    bool hasImage = false;

    bool operator==(const StatusItemState&) const = default;
};

class StatusItem {
public:
    // What ensureVisible did: the item's state, and when it cannot be seen, why (then the window must
    // stay on screen, the user has no other way to it).
    struct Answer {
        StatusItemState state;
        QString failure; // empty: the item is up
    };
    virtual ~StatusItem() = default;
    // Creates, shows and configures the item afresh.
    virtual Answer ensureVisible() = 0;
};

// Keys that start an action from anywhere on the desktop, registered with the platform (Carbon hot keys on macOS,
// a grab on the root window on X11). Actions and keys are the app library's (app/core/shortcuts.h): an action id
// such as "toggle-mode" and keys in Qt's portable text, "Ctrl+Alt+M". A press reaches the app library as
// HostEvents::shortcutActivated.
class GlobalShortcuts {
public:
    enum class Result {
        bound,      // the key now starts the action
        taken,      // another program has the key
        impossible, // the platform cannot take this key; `reason` says why
    };
    struct Binding {
        Result result = Result::impossible;
        QString reason;
    };
    virtual ~GlobalShortcuts() = default;
    // Empty where the desktop lets a program register global shortcuts; else the sentence the window shows.
    [[nodiscard]] virtual QString unavailableReason() const = 0;
    // Replaces whatever the action had. On anything but `bound`, the action has no key afterwards.
    virtual Binding bind(const QString& action, const QString& keys) = 0;
    virtual void unbind(const QString& action) = 0;
};

inline constexpr const char* kShortcutsUnavailable = "This desktop does not allow global shortcuts";

// What the host hears that the app library acts on. The host emits; the app library listens.
class HostEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Another Baylo of this user (a command in a terminal) began a Dock operation, or ended one; `changed`
    // says whether it changed anything meanwhile.
    void outsideOperationStarted();
    void outsideOperationEnded(bool changed);
    // The status menu's Undo and Redo.
    void undoRequested();
    void redoRequested();
    // A display was connected or disconnected, or changed its size.
    void screensChanged();
    // A global shortcut's key was pressed (GlobalShortcuts); `action` is the id it was bound for.
    void shortcutActivated(const QString& action);
};

// The surface the host draws the app library's UI into.
class AppSurface {
public:
    virtual ~AppSurface() = default;
    // Loads the root QML document; false when it could not be loaded.
    [[nodiscard]] virtual bool runApp(const QUrl& root) = 0;
};

// Where the app library finds the platform services the host handed over before it started; a missing
// service reads as null. A shared library of its own, so that the host and the App library (another
// shared library) see one registry.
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

    void setFileIcons(std::shared_ptr<FileIcons> icons) { m_fileIcons = std::move(icons); }
    [[nodiscard]] std::shared_ptr<FileIcons> fileIcons() const { return m_fileIcons; }

    void setSurface(std::shared_ptr<AppSurface> surface) { m_surface = std::move(surface); }
    [[nodiscard]] std::shared_ptr<AppSurface> surface() const { return m_surface; }

    void setStatusItem(std::shared_ptr<StatusItem> item) { m_statusItem = std::move(item); }
    [[nodiscard]] std::shared_ptr<StatusItem> statusItem() const { return m_statusItem; }

    // Null where nothing may be registered (tests, the command line).
    void setGlobalShortcuts(std::shared_ptr<GlobalShortcuts> shortcuts) { m_shortcuts = std::move(shortcuts); }
    [[nodiscard]] std::shared_ptr<GlobalShortcuts> globalShortcuts() const { return m_shortcuts; }

    // The per-user lock that every Baylo (window and command line) holds while it changes the Dock; empty in a
    // program that shares the Dock with nobody (tests).
    void setOperationLockFile(QString path) { m_operationLock = std::move(path); }
    [[nodiscard]] const QString& operationLockFile() const { return m_operationLock; }

    // Always there, so that either side may connect first.
    [[nodiscard]] HostEvents* events() { return &m_events; }

    // Forgets every service; the events' connections stay (tests start from a clean registry).
    void clear();

private:
    std::shared_ptr<KeyValuePreferences> m_prefs;
    std::shared_ptr<FileLocations> m_locations;
    std::shared_ptr<ScreenInfo> m_screens;
    std::shared_ptr<WindowManager> m_window;
    std::shared_ptr<LoginItem> m_loginItem;
    std::shared_ptr<FileDialogs> m_fileDialogs;
    std::shared_ptr<FileIcons> m_fileIcons;
    std::shared_ptr<AppSurface> m_surface;
    std::shared_ptr<StatusItem> m_statusItem;
    std::shared_ptr<GlobalShortcuts> m_shortcuts;
    QString m_operationLock;
    HostEvents m_events;
};

} // namespace baylo::engine
