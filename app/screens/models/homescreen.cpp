#include "app/screens/models/homescreen.h"

#include "app/runner/runner.h"
#include "app/runner/waiting.h"
#include "app/screens/logging.h"
#include "app/screens/models/dockicons.h"
#include "engine/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QSaveFile>

namespace baylo {

namespace {

QString describe(const engine::StatusItemState& state)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // A square item's length is a fraction; no item at all has none.
    const QString length = state.length == 0.0 ? QStringLiteral("0") : QString::number(state.length, 'f', 1);
    return QStringLiteral("{\"visible\": %1, \"length\": %2, \"hasImage\": %3}")
        .arg(flag(state.visible), length, flag(state.hasImage));
}

// One attempt: empty when it worked, else what went wrong.
QCoro::Task<QString> ensureVisibleOnce()
{
    const auto item = engine::Services::instance().statusItem();
    if (!item)
        co_return QStringLiteral("the host has no status item");
    const engine::StatusItem::Answer answer = item->ensureVisible();
    if (!answer.failure.isEmpty())
        co_return answer.failure;

    qCDebug(lcScreens).noquote() << QStringLiteral("Baylo status item result: ") + describe(answer.state);
    const auto window = engine::Services::instance().windowManager();
    if (!window)
        co_return QStringLiteral("no window manager to hide the window");
    auto hide = window->hide();
    const bool hidden = co_await hide;
    if (!hidden)
        co_return QStringLiteral("the window could not be hidden");
    co_return QString();
}

QList<DisplayInfo> connectedDisplays()
{
    QList<DisplayInfo> displays;
    if (const auto screens = engine::Services::instance().screenInfo()) {
        for (const engine::ScreenDescription& d : screens->screens())
            displays.append({d.name, d.frame.size()});
    }
    return displays;
}

QStringList connectedDisplayNames()
{
    QStringList names;
    for (const DisplayInfo& d : connectedDisplays())
        names.append(d.name);
    return names;
}

// However the frame fares, the sync starts by then.
constexpr std::chrono::milliseconds kFirstFrameWait{1000};

const QString kAboutResource = QStringLiteral(":/Baylo/about/README.md");

// An unsaved About page means nothing can be opened; the caller reports that like a failed start.
QUrl writeAboutPage()
{
    const auto locations = engine::Services::instance().fileLocations();
    const QString dir = locations ? locations->applicationCacheDirectory() : QString();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    QFile source(kAboutResource);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QString path = dir + QStringLiteral("/About Baylo.md");
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0 || !out.commit())
        return {};
    return QUrl::fromLocalFile(path);
}

} // namespace

HomeScreen::HomeScreen(QObject* parent)
    : QObject(parent)
    , m_core(std::make_unique<AppCore>())
    , m_dialogs(new DialogHost(this))
    , m_toasts(new ToastModel(this))
    , m_actions(new HomeActions(*m_core, *m_toasts, this))
    , m_items(new DockItemsModel(*m_core, *m_actions, *m_toasts, this))
    , m_presetItems(new PresetItemsModel(m_core->presets(), m_core->gate(), this))
    , m_rulesModel(new RulesModel(*m_core, connectedDisplayNames, this))
    , m_shortcuts(new ShortcutsModel(*m_core, *m_actions, *m_toasts, this))
    , m_pulse(new AnimatedValue(kPulseDuration, this))
{
    m_core->setDialogs(m_dialogs);
    // The same lock as the command line's: the window and a command never change the Dock at once.
    m_core->gate().lock().setPath(engine::Services::instance().operationLockFile());
    m_core->gate().setHolderName(QStringLiteral("the Baylo window"));
    connect(&m_core->dock(), &DockController::heldWriteFinished, m_toasts,
            [toasts = m_toasts](const Outcome& outcome) { toasts->show(outcome); });
    connect(m_core.get(), &AppCore::dockDown, m_toasts,
            [toasts = m_toasts](const Outcome& outcome) { toasts->show(outcome); });
    connect(m_pulse, &AnimatedValue::valueChanged, this, &HomeScreen::pulseChanged);
    m_pulse->repeat();
    connect(m_rulesModel, &RulesModel::said, m_toasts,
            [toasts = m_toasts](const QString& message, bool error) { toasts->show(message, error); });
    connect(m_rulesModel, &RulesModel::rulesEdited, this, [this] {
        if (m_rules)
            m_rules->rulesChanged();
    });
    connect(m_actions, &HomeActions::pauseRulesRequested, m_rulesModel, &RulesModel::pauseForAnHour);
}

HomeScreen::~HomeScreen()
{
    if (const auto window = m_window.lock())
        window->removeListener(this);
    // The parts go first, so that no operation they run can reach the dialogs while they go.
    m_core.reset();
}

void HomeScreen::setShowLogs(bool show)
{
    if (std::exchange(m_showLogs, show) != show)
        emit showLogsChanged();
}

void HomeScreen::setDark(bool dark)
{
    if (std::exchange(m_dark, dark) != dark)
        emit darkChanged();
}

void HomeScreen::start()
{
    if (m_started)
        return;
    m_started = true;
    if (const auto window = engine::Services::instance().windowManager()) {
        window->addListener(this);
        m_window = window;
        m_pulse->setPaused(!window->isVisible());
    }
    listenToHost();
    if (QQmlEngine* engine = qmlEngine(this); engine && !engine->imageProvider(QStringLiteral("dockicon")))
        engine->addImageProvider(QStringLiteral("dockicon"), new DockIconProvider);
    ensureStatusItemVisible();
    // On screen, the first frame goes first: the sync's sixteen child processes started beside it would hold it
    // back by about half a second on two cores. A window that is hidden has no frame to wait for.
    auto startUp = m_core->startUp([window = m_window, items = QPointer<DockItemsModel>(m_items)]() -> QCoro::Task<> {
        // Beside the sync, once the log is loaded: a line logged before that would be logged twice.
        if (items)
            items->refresh();
        if (const auto w = window.lock(); w && w->isVisible()) {
            auto frame = w->nextFrame(kFirstFrameWait);
            co_await frame;
        }
    });
    QCoro::connect(std::move(startUp), this, [this] { startRules(); });
}

void HomeScreen::startRules()
{
    if (m_rules || m_disposed)
        return;
    m_shortcuts->reload();
    const auto context = [] { return RuleContext{connectedDisplays(), QTime::currentTime()}; };
    m_rules = new RuleWatcher(
        *m_core, context,
        [actions = QPointer<HomeActions>(m_actions)](QCoro::Task<Outcome> op) {
            if (actions)
                actions->presentRule(std::move(op));
        },
        this);
    // A developer's line per decision: what the displays settled into is otherwise invisible when no rule acts.
    connect(m_rules, &RuleWatcher::decided, this, [](bool acted) {
        qCDebug(lcRules).noquote() << (acted ? QStringLiteral("Rules decided: a rule acts")
                                             : QStringLiteral("Rules decided: none acts"));
    });
    engine::HostEvents* events = engine::Services::instance().events();
    connect(events, &engine::HostEvents::screensChanged, m_rules, &RuleWatcher::screensChanged, Qt::QueuedConnection);
    // A command may have changed the rules or the pause; the next edge follows them.
    connect(events, &engine::HostEvents::outsideOperationEnded, m_rules, &RuleWatcher::rulesChanged,
            Qt::QueuedConnection);
    m_rules->start();
}

void HomeScreen::listenToHost()
{
    // Queued, as the host's news waits for whatever the window is doing on this turn.
    engine::HostEvents* events = engine::Services::instance().events();
    connect(
        events, &engine::HostEvents::outsideOperationStarted, this, [this] { gate()->setOutsideOperation(true); },
        Qt::QueuedConnection);
    connect(
        events, &engine::HostEvents::outsideOperationEnded, this,
        [this](bool changed) {
            gate()->setOutsideOperation(false);
            if (changed) {
                core().refreshWhenIdle();
                m_rulesModel->reload();
                // A command may have set or cleared a shortcut.
                if (m_rules)
                    m_shortcuts->reload();
            }
        },
        Qt::QueuedConnection);
    connect(events, &engine::HostEvents::shortcutActivated, m_shortcuts, &ShortcutsModel::activate,
            Qt::QueuedConnection);
    connect(events, &engine::HostEvents::undoRequested, m_actions, &HomeActions::undo, Qt::QueuedConnection);
    connect(events, &engine::HostEvents::redoRequested, m_actions, &HomeActions::redo, Qt::QueuedConnection);
}

void HomeScreen::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (const auto window = m_window.lock())
        window->removeListener(this);
    m_window.reset();
    m_pulse->stop();
    m_core->dock().switchAnimation().stop();
}

void HomeScreen::onWindowClose()
{
    if (const auto window = m_window.lock())
        window->hide();
}

void HomeScreen::onWindowShow() { m_pulse->setPaused(false); }

void HomeScreen::onWindowHide() { m_pulse->setPaused(true); }

void HomeScreen::closeWindow()
{
    if (const auto window = engine::Services::instance().windowManager())
        window->close();
}

void HomeScreen::quit() { QCoreApplication::quit(); }

void HomeScreen::minimizeWindow()
{
    if (const auto window = engine::Services::instance().windowManager())
        window->minimize();
}

void HomeScreen::startDragging()
{
    if (const auto window = engine::Services::instance().windowManager())
        window->startDragging();
}

void HomeScreen::openMakerSite() { openMakerLink(m_toasts); }

QString openerProgram()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

QUrl makerAddress()
{
    const QString configured = QStringLiteral(BAYLO_MAKER_URL);
    if (!configured.isEmpty())
        return QUrl(configured);
    return writeAboutPage();
}

QCoro::Task<> openMakerLink(QPointer<ToastModel> toasts)
{
    const QUrl address = makerAddress();
    bool started = false;
    if (address.isValid()) {
        // The address is one argument and never passes through a shell.
        auto run = runProcess(openerProgram(), {address.toString(QUrl::FullyEncoded)});
        const ProcessOutcome outcome = co_await run;
        started = outcome.started;
    }
    if (!started && toasts)
        toasts->show(QStringLiteral("Could not open website"), true);
}

QCoro::Task<> ensureStatusItemVisible()
{
    // On a later turn of the event loop: the screens that start this are still being built, and the window
    // must not go from under them.
    auto turn = pause(std::chrono::milliseconds(0));
    co_await turn;
    for (int attempt = 1; attempt <= kStatusItemAttempts; ++attempt) {
        auto once = ensureVisibleOnce();
        const QString failure = co_await once;
        if (failure.isEmpty())
            co_return;
        qCWarning(lcScreens).noquote()
            << QStringLiteral("Baylo status item attempt %1 failed: %2").arg(attempt).arg(failure);
        auto wait = pause(kStatusItemRetryDelay);
        co_await wait;
    }
}

} // namespace baylo
