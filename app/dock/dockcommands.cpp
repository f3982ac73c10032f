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

QString countPreferenceFileTilesCommand()
{
    return QStringLiteral("plutil -p ") + kDockPreferenceFile +
           QStringLiteral(" 2>/dev/null | grep -o tile-type | wc -l | tr -d \" \" || echo 0");
}

QString exportSettingsToBackupCommand()
{
    // Through the preferences daemon: the file on disk can lag behind a `defaults write` of a moment ago.
    return QStringLiteral("defaults export com.apple.dock ") + kDockBackupFile;
}

QString setMinimalFlagAndRestartCommand()
{
    return QStringLiteral("defaults write com.apple.dock static-only -bool true && killall Dock");
}

QString dropMinimalFlagEverywhereCommand()
{
    return deleteMinimalFlagLine() + QStringLiteral("; ") + stripFlagLine(kDockPreferenceFile) + QStringLiteral("; ") +
           killDockLine() + kOrTrue;
}

QString deleteMinimalFlagCommand() { return deleteMinimalFlagLine() + kOrTrue; }

QString deleteMinimalFlagAndKillDockCommand()
{
    return deleteMinimalFlagLine() + QStringLiteral("; ") + killDockLine() + kOrTrue;
}

QString readMinimalFlagCommand()
{
    return QStringLiteral("defaults read com.apple.dock static-only 2>/dev/null||echo 'NOT_SET'");
}

QString killDockCommand() { return killDockLine() + kOrTrue; }

QString waitForDockCommand()
{
    return QStringLiteral(
        "for i in $(seq 1 30); do sleep 0.2; pgrep -x -u \"$(id -u)\" Dock > /dev/null && break; done");
}

QString addSpacerCommand()
{
    return QStringLiteral(
        "defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}' && killall Dock");
}

QString factoryResetCommand()
{
    // cfprefsd is restarted so that no cached copy of the deleted domain comes back.
    return QStringLiteral("defaults delete com.apple.dock 2>/dev/null; rm -f ") + kDockPreferenceFile +
           QStringLiteral("; killall cfprefsd; sleep 0.3; killall Dock");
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

QString importSettingsCommand(const QString& path)
{
    return QStringLiteral("defaults import com.apple.dock ") + shellQuote(path);
}

QString exportSettingsCommand(const QString& path)
{
    return QStringLiteral("defaults export com.apple.dock ") + shellQuote(path);
}

QString stripMinimalFlagCommand(const QString& path) { return stripFlagLine(path) + kOrTrue; }

QString copyPreferenceFileIntoCommand(const QString& path)
{
    const QString temp = shellQuote(path + QStringLiteral(".copy.tmp"));
    return QStringLiteral("cp ") + kDockPreferenceFile + QLatin1Char(' ') + temp +
           QStringLiteral(" 2>/dev/null && { ") + stripFlagLine(path + QStringLiteral(".copy.tmp")) +
           QStringLiteral("; mv -f ") + temp + QLatin1Char(' ') + shellQuote(path) + QStringLiteral("; } || { rm -f ") +
           temp + QStringLiteral("; false; }");
}

QString checkPropertyListCommand(const QString& path) { return QStringLiteral("plutil -lint ") + shellQuote(path); }
QString restoreSnapshotCommand(const QString& path)
{
    // A stopped Dock cannot write its old settings back over the import before it is killed.
    return freezeDockLine() + QStringLiteral("; ") + importSettingsCommand(path) + QStringLiteral("; s=$?; ") +
           killDockLine() + QStringLiteral("; exit $s");
}

QString copyIntoBackupCommand(const QString& path)
{
    return QStringLiteral("cp ") + shellQuote(path) + QLatin1Char(' ') + kDockBackupTempFile +
           QStringLiteral(" && mv -f ") + kDockBackupTempFile + QLatin1Char(' ') + kDockBackupFile +
           QStringLiteral(" || { rm -f ") + kDockBackupTempFile + QStringLiteral("; false; }");
}

} // namespace baylo
