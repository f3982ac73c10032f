// Writes screenshots of the home screen in both schemes and both modes, for a person to look at.
// Usage: screens_snapshot OUTPUT_DIR [HEIGHT]
#include "app/runner/log.h"
#include "app/screens/entry.h"
#include "app/screens/models/dialoghost.h"
#include "app/screens/models/homescreen.h"
#include "engine/services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <tuple>

namespace {

// The preferences the rules are kept in, for this program's run only.
class MemoryPreferences : public baylo::engine::KeyValuePreferences {
public:
    // A second write to the same key replaces the first value. There is no store that could fail,
    // so the answer is true for every write.
    bool setString(const QString& key, const QString& value) override
    {
        m_values.insert(key, value);
        return true;
    }
    // A key that was never set gives a null QString rather than an error.
    QString string(const QString& key) const override { return m_values.value(key); }

private:
    QMap<QString, QString> m_values;
};

} // namespace

namespace {

// Shows the "Start at login" switch as on a system that has login items.
struct ShownLoginItem : baylo::engine::LoginItem {
    // The switch starts off. After that, isEnabled gives back the last value passed to setEnabled,
    // and nothing on the system is touched.
    bool on = false;
    bool isEnabled() const override { return on; }
    bool setEnabled(bool enabled) override
    {
        on = enabled;
        return true;
    }
};

// Runs a nested event loop for about `ms` milliseconds, so that timers, animations and rendering
// go on between a change and its picture. A plain sleep would hold up this same thread, and the
// picture would show the old state.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A delegate made by a repeater is found through the item tree, not the object tree.
QQuickItem* itemNamed(QQuickItem* under, const QString& name)
{
    // Depth first: a child is checked before its own subtree, and the first match in child order
    // wins. `under` itself is not checked.
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// One window and one screen serve every picture, so a state set for one shot stays until a later
// step changes it; moving a section also changes what the sections after it show. The exit code is
// 2 without an output folder, 1 when the QML does not load, and 0 at the end.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [HEIGHT]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int height = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 860;
    // Makes missing parent folders too, and a folder that is already there is no error.
    QDir().mkpath(out);
    // The folder and the log in it are removed when main returns, so the sample lines below do not
    // end up in a lasting log.
    QTemporaryDir logDir;
    baylo::ActivityLog::setFilePath(logDir.filePath(QStringLiteral("baylo.log")));

    baylo::engine::Services::instance().setLoginItem(std::make_shared<ShownLoginItem>());
    QQuickView view;
    // The root item follows the window's size, so the resize below decides the layout in the
    // pictures.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(baylo::appRootUrl());
    // Anything but Ready ends the run here: without a loaded root there is no rootObject(), which
    // the steps below use directly.
    if (view.status() != QQuickView::Ready) {
        for (const auto& e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.resize(400, height);
    view.show();
    auto* screen = view.rootObject()->findChild<baylo::HomeScreen*>();
    baylo::DockController* dock = screen->dock();
    // The items card shows the Dock's items once its first read is in (none without a Dock stand-in).
    for (int waited = 0; screen->items()->apps().isEmpty() && waited < 5000; waited += 100)
        settle(100);

    // Some log lines of each colour for the log pane.
    const QStringList sample = {QStringLiteral("════ SYNC ════"),
                                QStringLiteral("  CMD[sz]: defaults read com.apple.dock tilesize"),
                                QStringLiteral("  OUT[sz]: exit=0 | \"48\" | err=\"—\""),
                                QStringLiteral("  📊 [launch]=12"),
                                QStringLiteral("  ✅ Synced"),
                                QStringLiteral("  \u26A0\uFE0F  load: no index"),
                                QStringLiteral("  ERR[x]: failed to start"),
                                QStringLiteral("  ❌ Switch failed")};
    for (const QString& line : sample)
        baylo::ActivityLog::write(line);

    // Eight pictures: two schemes, two modes, each without and with the log pane. Dark, normal and
    // logs, for example, gives dark-normal-logs.png.
    for (const bool dark : {true, false}) {
        for (const bool minimal : {false, true}) {
            screen->setDark(dark);
            dock->setMode(minimal ? baylo::Mode::minimal : baylo::Mode::normal);
            // Puts the switch straight to the end that fits the mode, 1.0 for minimal and 0.0 for
            // normal, so no picture depends on how far an animation has run.
            dock->switchAnimation().setValue(minimal ? 1.0 : 0.0);
            dock->setSetting(baylo::dockKey(baylo::DockSetting::autohideOn), true);
            // Shown anew for each mode. Two waits of 700 ms follow before the last grab, about 1.4
            // s, which is inside the toast's four seconds, so both pictures have it.
            screen->toasts()->show(
                minimal ? QStringLiteral("Could not open website") : QStringLiteral("Minimal mode active"), minimal);
            for (const bool logs : {false, true}) {
                screen->setShowLogs(logs);
                settle(700);
                // The four texts go in with one arg call, which fills all places in a single pass.
                // A percent sign with a digit in the output path is therefore not taken for a
                // place of its own.
                const QString name = QStringLiteral("%1/%2-%3%4.png")
                                         .arg(out, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              minimal ? QStringLiteral("minimal") : QStringLiteral("normal"),
                                              logs ? QStringLiteral("-logs") : QString());
                view.grabWindow().save(name);
                std::printf("%s\n", qPrintable(name));
            }
        }
    }
    // Waits first and grabs afterwards, so a caller makes its change, calls this, and undoes the
    // change only once it has returned.
    const auto shoot = [&](const QString& name) {
        settle(700);
        const QString path = out + QLatin1Char('/') + name;
        view.grabWindow().save(path);
        std::printf("%s\n", qPrintable(path));
    };

    // A switch half-way, the reset question, the spacer explanation.
    screen->setShowLogs(false);
    screen->setDark(true);
    dock->setMode(baylo::Mode::normal);
    dock->switchAnimation().setValue(0.5);
    // Held for this one picture and released right after it, so the later ones do not show an
    // operation under way.
    screen->gate()->setOutsideOperation(true);
    shoot(QStringLiteral("dark-switching.png"));
    screen->gate()->setOutsideOperation(false);
    dock->switchAnimation().setValue(0.0);
    // The result is kept and not waited on, because the question has to be open while the picture
    // is taken. It is then answered with false, the refusal.
    auto question =
        screen->dialogs()->confirm(QStringLiteral("Reset Dock?"),
                                   QStringLiteral("Restores factory macOS defaults. All customisations will be lost."),
                                   QStringLiteral("Reset"), baylo::ConfirmRole::Destructive);
    shoot(QStringLiteral("dark-confirm.png"));
    screen->dialogs()->answerConfirm(false);
    screen->setDark(false);
    if (QObject* home = view.rootObject()->findChild<QObject*>(QStringLiteral("home")))
        QMetaObject::invokeMethod(home, "showSpacerInfo");
    shoot(QStringLiteral("light-spacer-info.png"));
    QMetaObject::invokeMethod(view.rootObject()->findChild<QObject*>(QStringLiteral("spacerInfoDialog")), "close");

    // The Advanced card open, with two corners set, and a corner's menu.
    using baylo::DockSetting;
    dock->setSetting(baylo::dockKey(DockSetting::cornerTopLeft), 13.0);
    // The two numbers are single bits, 2^20 and 2^17, so their sum 1179648 holds both in one
    // value.
    dock->setSetting(baylo::dockKey(DockSetting::cornerTopLeftModifier), 1048576.0 + 131072.0);
    dock->setSetting(baylo::dockKey(DockSetting::cornerBottomRight), 14.0);
    dock->setSetting(baylo::dockKey(DockSetting::cornerTopRight), 7.0);
    dock->setSetting(baylo::dockKey(DockSetting::lockSize), true);
    auto* advanced = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("advancedCard"));
    auto* flick = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("mainFlick"));
    if (advanced && flick) {
        // Opened before its place is measured; the 300 ms let the layout take in the new height
        // before the scroll position is worked out.
        advanced->setProperty("open", true);
        settle(300);
        // Measured within the scrolled content, so the result does not depend on the present
        // scroll position. A card at y = 500 gives contentY 488, leaving 12 units free above it.
        flick->setProperty("contentY",
                           advanced->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y() -
                               12);
        for (const bool dark : {true, false}) {
            screen->setDark(dark);
            shoot(dark ? QStringLiteral("dark-advanced.png") : QStringLiteral("light-advanced.png"));
        }
        // The loop above ended with dark off, so this picture is a light one, as its name says.
        if (QQuickItem* corner = itemNamed(view.rootObject(), QStringLiteral("topRightCorner")))
            QMetaObject::invokeMethod(corner, "openMenu", Q_ARG(QVariant, QVariant(false)));
        shoot(QStringLiteral("light-advanced-corner.png"));
        advanced->setProperty("open", false);
    }

    // The Rules card with two rules, one paused, and the rule dialog over the first.
    baylo::engine::Services::instance().setPreferences(std::make_shared<MemoryPreferences>());
    baylo::StoredRules rules;
    // The second rule has an empty name, to show a rule without one. std::get throws if a text
    // does not parse to the expected kind, so a mistyped sample ends the run instead of giving a
    // wrong picture.
    for (const auto& [when, then, name] : {std::tuple{"displays>=2,time=08:00-18:00", "mode=normal", "Desk"},
                                           std::tuple{"display!=HDMI-1", "mode=minimal", ""}})
        rules.rules.append({QString::fromUtf8(name),
                            std::get<QList<baylo::RuleCondition>>(baylo::parseConditions(QString::fromUtf8(when))),
                            std::get<baylo::RuleAction>(baylo::parseAction(QString::fromUtf8(then)))});
    baylo::storeRules(rules);
    (void)baylo::pauseRules(QDateTime::currentDateTimeUtc().addSecs(3600));
    // The screen was made before these rules were stored, so its model has to read them again.
    screen->rules()->reload();
    screen->toasts()->clear();
    auto* rulesCard = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("rulesCard"));
    if (rulesCard && flick) {
        settle(300);
        // The same measurement as for the Advanced card, but with 40 units left above.
        flick->setProperty(
            "contentY",
            rulesCard->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y() - 40);
        for (const bool dark : {true, false}) {
            screen->setDark(dark);
            shoot(dark ? QStringLiteral("dark-rules.png") : QStringLiteral("light-rules.png"));
        }
        // Picks the first rule, counted from 0, before the dialog opens over it.
        screen->rules()->beginEdit(0);
        // A QML function with untyped parameters is found only when its arguments are passed as
        // QVariant, so even the empty one is spelled out.
        QMetaObject::invokeMethod(rulesCard, "openDialog", Q_ARG(QVariant, QVariant()));
        for (const bool dark : {true, false}) {
            screen->setDark(dark);
            shoot(dark ? QStringLiteral("dark-rule-dialog.png") : QStringLiteral("light-rule-dialog.png"));
        }
    }
    return 0;
}
