#pragma once

#include "app/core/appcore.h"
#include "app/core/rulewatcher.h"
#include "app/dock/animation.h"
#include "app/screens/models/dialoghost.h"
#include "app/screens/models/dockitemsmodel.h"
#include "app/screens/models/homeactions.h"
#include "app/screens/models/rulesmodel.h"
#include "app/screens/models/shortcutsmodel.h"
#include "app/screens/models/toasts.h"
#include "app/screens/presets/presetitemsmodel.h"
#include "engine/services.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace baylo {

// The home screen's owner, for its whole life: the app's parts (AppCore), the dialogs they ask through, the
// toast, the actions the controls start, and the screen's own flags and pulse. The views reach each part as a
// typed constant property.
class HomeScreen : public QObject, public engine::WindowListener {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DockController* dock READ dock CONSTANT)
    Q_PROPERTY(OperationGate* gate READ gate CONSTANT)
    Q_PROPERTY(PresetLibrary* presets READ presets CONSTANT)
    Q_PROPERTY(UndoHistory* history READ history CONSTANT)
    Q_PROPERTY(ToastModel* toasts READ toasts CONSTANT)
    Q_PROPERTY(HomeActions* actions READ actions CONSTANT)
    Q_PROPERTY(DialogHost* dialogs READ dialogs CONSTANT)
    Q_PROPERTY(DockItemsModel* items READ items CONSTANT)
    Q_PROPERTY(PresetItemsModel* presetItems READ presetItems CONSTANT)
    Q_PROPERTY(RulesModel* rules READ rules CONSTANT)
    Q_PROPERTY(ShortcutsModel* shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(bool showLogs READ showLogs WRITE setShowLogs NOTIFY showLogsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // 0…1…0, 3 s each way, while the window is on screen.
    Q_PROPERTY(double pulse READ pulse NOTIFY pulseChanged)

public:
    static constexpr std::chrono::milliseconds kPulseDuration{3000};

    explicit HomeScreen(QObject* parent = nullptr);
    ~HomeScreen() override;

    [[nodiscard]] AppCore& core() const { return *m_core; }
    [[nodiscard]] DockController* dock() const { return &m_core->dock(); }
    [[nodiscard]] OperationGate* gate() const { return &m_core->gate(); }
    [[nodiscard]] PresetLibrary* presets() const { return &m_core->presets(); }
    [[nodiscard]] UndoHistory* history() const { return &m_core->history(); }
    [[nodiscard]] ToastModel* toasts() const { return m_toasts; }
    [[nodiscard]] HomeActions* actions() const { return m_actions; }
    [[nodiscard]] DialogHost* dialogs() const { return m_dialogs; }
    [[nodiscard]] DockItemsModel* items() const { return m_items; }
    [[nodiscard]] PresetItemsModel* presetItems() const { return m_presetItems; }
    [[nodiscard]] RulesModel* rules() const { return m_rulesModel; }
    // The watcher that applies the rules, once start-up's reads are in (null before).
    [[nodiscard]] RuleWatcher* ruleWatcher() const { return m_rules; }
    [[nodiscard]] ShortcutsModel* shortcuts() const { return m_shortcuts; }
    [[nodiscard]] bool showLogs() const { return m_showLogs; }
    void setShowLogs(bool show);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] double pulse() const { return m_pulse->value(); }
    [[nodiscard]] AnimatedValue& pulseAnimation() { return *m_pulse; }

    // Once, before the first build: listens to the window, makes sure of the status item, and runs log load →
    // sync → preset load without waiting for any of it.
    Q_INVOKABLE void start();
    // Tear-down: stops listening to the window and stops the animations. Runs once.
    Q_INVOKABLE void dispose();
    // Follows what the host hears: a command line's operations, the status menu's Undo and Redo (start() does
    // this first).
    void listenToHost();

    // The header's window dots and a drag on the window's background, through window management.
    Q_INVOKABLE void closeWindow();
    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void startDragging();
    // The footer link.
    Q_INVOKABLE void openMakerSite();
    // Ctrl+Q (Command-Q): the program ends, as "Quit Baylo" ends it.
    Q_INVOKABLE void quit();

    // A close request only hides the window; the pulse runs only while the window is on screen.
    void onWindowClose() override;
    void onWindowShow() override;
    void onWindowHide() override;

signals:
    void showLogsChanged();
    void darkChanged();
    void pulseChanged();

private:
    // Once start-up's reads are in: the rules follow the displays and the clock from then on, and the global
    // shortcuts are registered (a key then acts on a Dock already read).
    void startRules();

    std::unique_ptr<AppCore> m_core;
    RuleWatcher* m_rules = nullptr;
    DialogHost* m_dialogs;
    ToastModel* m_toasts;
    HomeActions* m_actions;
    DockItemsModel* m_items;
    PresetItemsModel* m_presetItems;
    RulesModel* m_rulesModel;
    ShortcutsModel* m_shortcuts;
    AnimatedValue* m_pulse;
    bool m_showLogs = false;
    bool m_dark = true;
    bool m_started = false;
    bool m_disposed = false;
    std::weak_ptr<engine::WindowManager> m_window; // while listening
};

// The program that opens an address with the user's preferred application.
[[nodiscard]] QString openerProgram();
// What the footer link opens: the build's BAYLO_MAKER_URL, or else the bundled About page, written
// out to the user's cache folder so that another program can read it (an empty URL when it cannot be).
[[nodiscard]] QUrl makerAddress();

// Starts the opener with the address as its one argument and waits for it to end; its exit status is
// not looked at. When it cannot start, the error toast "Could not open website".
QCoro::Task<> openMakerLink(QPointer<ToastModel> toasts);

// On the next turn of the event loop, asks the host to show the status item, then hides the window, since the
// user now has a way to open it. Each failure is printed and retried after 350 ms, six attempts in all; after the last
// the window is left as it is. Never fails outwards.
QCoro::Task<> ensureStatusItemVisible();
inline constexpr int kStatusItemAttempts = 6;
inline constexpr std::chrono::milliseconds kStatusItemRetryDelay{350};

} // namespace baylo
