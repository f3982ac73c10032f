#pragma once

#include <QString>

// Every fixed Dock command line the operations run. Paths starting with "~/" are left for the shell
// to expand; any other path is quoted with shellQuote.

namespace baylo {

inline const QString kDockBackupFile = QStringLiteral("~/dock_settings_backup.plist");
// Beside the backup, so that the rename that replaces it stays on one file system.
inline const QString kDockBackupTempFile = QStringLiteral("~/dock_settings_backup.plist.tmp");

// Prints "ok" when the backup exists and is not empty.
[[nodiscard]] QString checkBackupCommand();
// Tiles in every section of the domain as the preferences daemon holds it; "0" when there is none.
[[nodiscard]] QString countDomainTilesCommand();
// The whole domain as the Dock holds it now, not as it last reached the disk.
[[nodiscard]] QString exportSettingsToBackupCommand();
// The same, printed as an XML property list.
[[nodiscard]] QString exportDomainCommand();
[[nodiscard]] QString setMinimalFlagAndRestartCommand();
// Runs `change` with this user's Dock stopped, then kills the Dock so that launchd starts it on the
// changed domain; exits with the status of `change`.
[[nodiscard]] QString frozenDockCommand(const QString& change);
// Imports the backup and drops the Minimal flag, the Dock stopped throughout; fails when the import did,
// and then leaves the flag.
[[nodiscard]] QString restoreBackupCommand();
[[nodiscard]] QString deleteMinimalFlagAndKillDockCommand();
[[nodiscard]] QString readMinimalFlagCommand();
// Returns once a Dock process is up again, or after about six seconds.
[[nodiscard]] QString waitForDockCommand();
// Both fail when their change did; either way the Dock is killed and must come back.
[[nodiscard]] QString addSpacerCommand();
[[nodiscard]] QString factoryResetCommand();
// Starts this user's Dock when none runs, whatever launchd would otherwise do.
[[nodiscard]] QString kickstartDockCommand();
// Ends the Dock and starts it again through launchd, on a Mac that restarts it after a quit or not.
[[nodiscard]] QString restartDockThroughLaunchdCommand();
// Prints "running", "down" (launchd has a Dock service for this user, but no Dock runs) or nothing (no
// such service here).
[[nodiscard]] QString dockStateAtStartCommand();
[[nodiscard]] QString removeBackupCommand();
// Lets every stopped Dock run again; prints "resumed" when one was stopped.
[[nodiscard]] QString resumeStoppedDockCommand();

// A setting writer's line: `args` is key, type flag and value, the value already quoted.
[[nodiscard]] QString settingWriteCommand(const QString& args);
// The "Reset" link's line: the key goes, so the Dock falls back to its own default.
[[nodiscard]] QString settingResetCommand(const QString& key);

// The domain from a property list on standard input.
[[nodiscard]] QString importStandardInputCommand();

// `path` is quoted here in each of these.
[[nodiscard]] QString importSettingsCommand(const QString& path);
[[nodiscard]] QString exportSettingsCommand(const QString& path);
[[nodiscard]] QString stripMinimalFlagCommand(const QString& path);
// Exports the domain to a temporary file beside `path`, drops the Minimal flag there and renames it over:
// an export cut short leaves the old file whole. Fails when the export or the rename did.
[[nodiscard]] QString exportDomainIntoCommand(const QString& path);
// Succeeds only when `path` is a property list.
[[nodiscard]] QString checkPropertyListCommand(const QString& path);
// Brings back a snapshot of the whole domain: the Dock is stopped, the file imported, the Dock killed so that
// it starts again on it. Fails, with the Dock restarted on the domain as it was, when the import failed.
[[nodiscard]] QString restoreSnapshotCommand(const QString& path);
// Makes `path` the backup: copied beside it first, then renamed over it, so a copy that fails halfway
// leaves the old backup whole.
[[nodiscard]] QString copyIntoBackupCommand(const QString& path);

// The parts of a preset load around its setting writes, joined with "; " by the caller.
[[nodiscard]] QString freezeDockLine();
[[nodiscard]] QString deleteMinimalFlagLine();
[[nodiscard]] QString killDockLine();

} // namespace baylo
