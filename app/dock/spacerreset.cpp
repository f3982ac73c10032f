#include "app/dock/homestate.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"

namespace baylo {

QCoro::Task<> HomeState::_addSpacer()
{
    QPointer<HomeState> self(this);
    const QString tag = QStringLiteral("spc");
    const QString command = QStringLiteral(
        "defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}' && killall Dock");
    co_await sh(tag, command);
    if (self)
        self->_toast(QStringLiteral("Spacer added"));
}

QCoro::Task<> HomeState::_reset()
{
    if (m_busy)
        co_return;
    QPointer<HomeState> self(this);
    const QString title = QStringLiteral("Reset Dock?");
    const QString body = QStringLiteral("Restores factory macOS defaults. All customisations will be lost.");
    const QString label = QStringLiteral("Reset");
    const bool confirmed = co_await _dlg(title, body, label, kRedAccent);
    if (!confirmed || !self)
        co_return;
    self->setBusy(true);

    bool failed = false;
    try {
        // cfprefsd is restarted so that no cached copy of the deleted domain comes back.
        const QString resetTag = QStringLiteral("rst");
        const QString resetCmd = QStringLiteral(
            "defaults delete com.apple.dock 2>/dev/null; rm -f ~/Library/Preferences/com.apple.dock.plist; "
            "killall cfprefsd; sleep 0.3; killall Dock");
        co_await sh(resetTag, resetCmd);
        const QString rmTag = QStringLiteral("rm-bk");
        const QString rmCmd = QStringLiteral("rm -f ~/dock_settings_backup.plist");
        co_await sh(rmTag, rmCmd);
        co_await _saveMode(Mode::normal);
        if (self)
            self->_sw().reverse();
        const QString done = QStringLiteral("  ✅ RESET");
        co_await L::w(done);
        if (self) {
            self->setMode(Mode::normal);
            self->_toast(QStringLiteral("Dock reset to defaults"));
        }
        // `busy` stays set through the sync, so the factory values arrive before the controls come back.
        co_await syncInto(self);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        self->_toast(QStringLiteral("Reset failed"), true);
    if (self)
        self->setBusy(false);
}

} // namespace baylo
