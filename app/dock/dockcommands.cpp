#include "app/dock/dockcommands.h"

#include "app/storage/text.h"

namespace baylo {

namespace {

const QString kOrTrue = QStringLiteral("; true");

QString stripFlagLine(const QString& path)
{
    return QStringLiteral("/usr/libexec/PlistBuddy -c \"Delete :static-only\" ") + shellQuote(path) +
           QStringLiteral(" 2>/dev/null");
}

} // namespace

// Scoped to this user: on a Mac with several people logged in, every one of them has a Dock.
QString freezeDockLine() { return QStringLiteral("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null"); }

QString deleteMinimalFlagLine() { return QStringLiteral("defaults delete com.apple.dock static-only 2>/dev/null"); }

QString killDockLine() { return QStringLiteral("kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null"); }

QString checkBackupCommand() { return QStringLiteral("test -s ") + kDockBackupFile + QStringLiteral(" && echo ok"); }

QString countDomainTilesCommand()
{
    // The daemon's copy: the file on disk can be a flush behind. Each tile's dictionary holds the key once,
    // and no label can spell it with its brackets in XML.
    return exportDomainCommand() +
           QStringLiteral(" 2>/dev/null | grep -o '<key>tile-type</key>' | wc -l | tr -d \" \"");
}

QString exportSettingsToBackupCommand()
{
    // Through the preferences daemon: the file on disk can lag behind a `defaults write` of a moment ago.
    return QStringLiteral("defaults export com.apple.dock ") + kDockBackupFile;
}

QString exportDomainCommand() { return QStringLiteral("defaults export com.apple.dock -"); }

QString setMinimalFlagAndRestartCommand()
{
    // The write's status is the line's: whether the Dock came back is the wait's to tell.
    return QStringLiteral("defaults write com.apple.dock static-only -bool true && { killall Dock; true; }");
}

QString frozenDockCommand(const QString& change)
{
    // A Dock that runs writes its own tiles back over a change made behind its back; a stopped one cannot,
    // and one killed while stopped writes nothing as it dies.
    return freezeDockLine() + QStringLiteral("; ") + change + QStringLiteral("; s=$?; ") + killDockLine() +
           QStringLiteral("; exit $s");
}

QString restoreBackupCommand()
{
    return frozenDockCommand(QStringLiteral("defaults import com.apple.dock ") + kDockBackupFile +
                             QStringLiteral(" && { ") + deleteMinimalFlagLine() + QStringLiteral("; true; }"));
}

QString deleteMinimalFlagAndKillDockCommand()
{
    return deleteMinimalFlagLine() + QStringLiteral("; ") + killDockLine() + kOrTrue;
}

QString readMinimalFlagCommand()
{
    return QStringLiteral("defaults read com.apple.dock static-only 2>/dev/null||echo 'NOT_SET'");
}

QString waitForDockCommand()
{
    return QStringLiteral(
        "for i in $(seq 1 30); do sleep 0.2; pgrep -x -u \"$(id -u)\" Dock > /dev/null && break; done");
}

QString addSpacerCommand()
{
    return frozenDockCommand(
        QStringLiteral("defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}'"));
}

QString factoryResetCommand()
{
    // Through the daemon, which removes the file itself. A domain that is already gone counts as deleted.
    return frozenDockCommand(QStringLiteral(
        "{ defaults delete com.apple.dock 2>/dev/null || ! defaults read com.apple.dock > /dev/null 2>&1; }"));
}

QString kickstartDockCommand() { return QStringLiteral("launchctl kickstart gui/$(id -u)/com.apple.Dock.agent"); }

QString restartDockThroughLaunchdCommand()
{
    return QStringLiteral("launchctl kickstart -k \"gui/$(id -u)/com.apple.Dock.agent\"");
}

QString dockStateAtStartCommand()
{
    return QStringLiteral("pgrep -x -u \"$(id -u)\" Dock > /dev/null && echo running || { launchctl print "
                          "gui/$(id -u)/com.apple.Dock.agent > /dev/null 2>&1 && echo down; true; }");
}

QString settingWriteCommand(const QString& args)
{
    return QStringLiteral("defaults write com.apple.dock ") + args + QStringLiteral(" && killall Dock");
}

QString settingResetCommand(const QString& key)
{
    return QStringLiteral("defaults delete com.apple.dock ") + key + QStringLiteral(" && killall Dock");
}

QString removeBackupCommand() { return QStringLiteral("rm -f ") + kDockBackupFile; }

QString resumeStoppedDockCommand()
{
    // `ps` state T: stopped by a signal. Both macOS and procps print it first in the state column.
    return QStringLiteral("pgrep -x -u \"$(id -u)\" Dock | while read -r p; do ps -o stat= -p \"$p\"; done | grep -q "
                          "T && killall -CONT Dock && echo resumed; true");
}

QString importStandardInputCommand() { return QStringLiteral("defaults import com.apple.dock -"); }

QString importSettingsCommand(const QString& path)
{
    return QStringLiteral("defaults import com.apple.dock ") + shellQuote(path);
}

QString exportSettingsCommand(const QString& path)
{
    return QStringLiteral("defaults export com.apple.dock ") + shellQuote(path);
}

QString stripMinimalFlagCommand(const QString& path) { return stripFlagLine(path) + kOrTrue; }

QString exportDomainIntoCommand(const QString& path)
{
    const QString temp = shellQuote(path + QStringLiteral(".copy.tmp"));
    return QStringLiteral("defaults export com.apple.dock ") + temp + QStringLiteral(" 2>/dev/null && { ") +
           stripFlagLine(path + QStringLiteral(".copy.tmp")) + QStringLiteral("; mv -f ") + temp + QLatin1Char(' ') +
           shellQuote(path) + QStringLiteral("; } || { rm -f ") + temp + QStringLiteral("; false; }");
}

QString checkPropertyListCommand(const QString& path) { return QStringLiteral("plutil -lint ") + shellQuote(path); }
QString restoreSnapshotCommand(const QString& path) { return frozenDockCommand(importSettingsCommand(path)); }

QString copyIntoBackupCommand(const QString& path)
{
    return QStringLiteral("cp ") + shellQuote(path) + QLatin1Char(' ') + kDockBackupTempFile +
           QStringLiteral(" && mv -f ") + kDockBackupTempFile + QLatin1Char(' ') + kDockBackupFile +
           QStringLiteral(" || { rm -f ") + kDockBackupTempFile + QStringLiteral("; false; }");
}

} // namespace baylo
