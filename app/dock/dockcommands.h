#pragma once

#include <QString>

// Every fixed Dock command line the operations run. Paths starting with "~/" are left for the shell
// to expand; any other path is quoted with shellQuote.

namespace baylo {

inline const QString kDockPreferenceFile = QStringLiteral("~/Library/Preferences/com.apple.dock.plist");
inline const QString kDockBackupFile = QStringLiteral("~/dock_settings_backup.plist");
// Beside the backup, so that the rename that replaces it stays on one file system.
inline const QString kDockBackupTempFile = QStringLiteral("~/dock_settings_backup.plist.tmp");

// Prints "ok" when the backup exists and is not empty.
[[nodiscard]] QString checkBackupCommand();
// Tiles in the preference file as the Dock last wrote it; "0" when it cannot be read.
[[nodiscard]] QString countPreferenceFileTilesCommand();
// The whole domain as the Dock holds it now, not as it last reached the disk.
[[nodiscard]] QString exportSettingsToBackupCommand();
[[nodiscard]] QString setMinimalFlagAndRestartCommand();
// Without a usable backup the flag goes both through `defaults` and straight from the file.
[[nodiscard]] QString dropMinimalFlagEverywhereCommand();
[[nodiscard]] QString deleteMinimalFlagCommand();
[[nodiscard]] QString deleteMinimalFlagAndKillDockCommand();
[[nodiscard]] QString readMinimalFlagCommand();
[[nodiscard]] QString killDockCommand();
// Returns once a Dock process is up again, or after about six seconds.
[[nodiscard]] QString waitForDockCommand();
[[nodiscard]] QString addSpacerCommand();
[[nodiscard]] QString factoryResetCommand();
[[nodiscard]] QString removeBackupCommand();
// Lets every stopped Dock run again; prints "resumed" when one was stopped.
[[nodiscard]] QString resumeStoppedDockCommand();

// A setting writer's line: `args` is key, type flag and value, the value already quoted.
[[nodiscard]] QString settingWriteCommand(const QString& args);
// The "Reset" link's line: the key goes, so the Dock falls back to its own default.
[[nodiscard]] QString settingResetCommand(const QString& key);

// `path` is quoted here in each of these.
[[nodiscard]] QString importSettingsCommand(const QString& path);
[[nodiscard]] QString exportSettingsCommand(const QString& path);
[[nodiscard]] QString stripMinimalFlagCommand(const QString& path);
// Copies to a temporary file beside `path` and renames it over: a copy cut short leaves the old file whole.
// Fails when the copy or the rename did.
[[nodiscard]] QString copyPreferenceFileIntoCommand(const QString& path);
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
