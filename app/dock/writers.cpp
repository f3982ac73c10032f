#include "app/dock/homestate.h"
#include "app/runner/runner.h"

namespace baylo {

QCoro::Task<> HomeState::writeDockSetting(QString tag, QString args)
{
    const QString command = QStringLiteral("defaults write com.apple.dock ") + args + QStringLiteral(" && killall Dock");
    co_await runCommand(tag, command);
}

// Optimistic: the screen shows the new value before the command starts, and nothing is read back.
QCoro::Task<> HomeState::write(const char* writerTag, QVariant value)
{
    const DockKey& k = dockKeyByWriter(writerTag);
    const QVariant written = writtenValue(k, value);
    if (k.writerSetsField)
        setProperty(k.field, written);
    const QString tag = QLatin1String(writerTag);
    const QString args = writeArgs(k, written);
    co_await writeDockSetting(tag, args);
}

QCoro::Task<> HomeState::toggleShowHidden(bool v) { return write("hid", v); }
QCoro::Task<> HomeState::toggleAutoHide(bool v) { return write("ah", v); }
QCoro::Task<> HomeState::toggleMagnification(bool v) { return write("mag", v); }
QCoro::Task<> HomeState::toggleShowRecents(bool v) { return write("rec", v); }
QCoro::Task<> HomeState::toggleShowIndicators(bool v) { return write("ind", v); }
QCoro::Task<> HomeState::toggleMinimizeToApp(bool v) { return write("mapp", v); }
QCoro::Task<> HomeState::toggleScrollToOpen(bool v) { return write("s2o", v); }
QCoro::Task<> HomeState::toggleSpringLoad(bool v) { return write("spld", v); }
QCoro::Task<> HomeState::toggleGroupWindows(bool v) { return write("grpw", v); }
QCoro::Task<> HomeState::writeIconSize(double v) { return write("sz", v); }
QCoro::Task<> HomeState::writeMagnifiedSize(double v) { return write("mgsz", v); }
QCoro::Task<> HomeState::writeAutoHideSpeed(double v) { return write("ahs", v); }
QCoro::Task<> HomeState::writeAutoHideDelay(double v) { return write("ahd", v); }
QCoro::Task<> HomeState::writePosition(QString v) { return write("pos", v); }
QCoro::Task<> HomeState::writeMinimizeEffect(QString v) { return write("eff", v); }

// The key is deleted rather than written, so the Dock falls back to its own default, which the state
// then shows. The toast follows whatever the command did.
QCoro::Task<> HomeState::resetKey(const char* tag, const char* key, double value, const char* field, QString toast)
{
    QPointer<HomeState> self(this);
    setProperty(field, value);
    const QString tagText = QLatin1String(tag);
    const QString command = QStringLiteral("defaults delete com.apple.dock ") + QLatin1String(key) +
                            QStringLiteral(" && killall Dock");
    co_await runCommand(tagText, command);
    if (self)
        self->showToast(toast);
}

QCoro::Task<> HomeState::resetAutoHideSpeed()
{
    return resetKey("rAHS", "autohide-time-modifier", 1.0, "ahSpeed", QStringLiteral("Speed reset"));
}

QCoro::Task<> HomeState::resetAutoHideDelay()
{
    return resetKey("rAHD", "autohide-delay", 0.2, "ahDelay", QStringLiteral("Delay reset"));
}

} // namespace baylo
