/*
 * Runs the Mac Dock's reads, writes and mode switches as shell commands and awaits their results
 * in coroutines. The mode switches share one backup file: going to Minimal refreshes it, going to
 * Normal imports it, and a factory reset removes it once the settings are deleted. The snapshot
 * methods only build command text for a caller to run.
 */
#pragma once

#include "app/dock/dockbackend.h"

namespace baylo {

// The Mac's Dock (the stand-in on Linux): `defaults` through the preferences daemon, tiles changed behind a
// stopped Dock, and a wait for the Dock after every step that ends it.
class MacDockBackend final : public DockBackend {
public:
    [[nodiscard]] DockKind kind() const override { return DockKind::mac; }
    [[nodiscard]] bool has(DockSetting) const override { return true; }
    [[nodiscard]] bool hasSpacers() const override { return true; }
    [[nodiscard]] bool hasItems() const override { return true; }

    [[nodiscard]] QCoro::Task<DockReading> read() override;
    [[nodiscard]] QCoro::Task<DockStep> write(const DockKey& k, QVariant value, DockSettings settings) override;
    [[nodiscard]] QCoro::Task<DockStep> reset(const DockKey& k) override;
    // An invalid time counts as never restored. A restore 5000 ms ago is under the 12-second
    // limit, so an existing backup is kept instead of copied anew.
    [[nodiscard]] QCoro::Task<ModeSwitchEnd> switchToMinimal(QDateTime lastRestore) override;
    [[nodiscard]] QCoro::Task<ModeSwitchEnd> switchToNormal() override;
    [[nodiscard]] QCoro::Task<DockStep> addSpacer() override;
    [[nodiscard]] QCoro::Task<> resetToFactory() override;
    [[nodiscard]] QString factoryResetQuestion() const override;

    [[nodiscard]] QString exportSnapshotCommand(const QString& path) const override;
    [[nodiscard]] QString restoreSnapshotCommand(const QString& path) const override;
    [[nodiscard]] QString checkSnapshotCommand(const QString& path) const override;
    [[nodiscard]] QString snapshotAppCountCommand(const QString& path) const override;
    [[nodiscard]] QString presetCleanCommand(const QString& path) const override;
    [[nodiscard]] QString afterLoadCommand(const QString& path) const override;
    [[nodiscard]] QCoro::Task<StoppedDockChange> runChange(QString tag, QString command, DockRestart step) override;
    [[nodiscard]] QCoro::Task<bool> cameBack(DockRestart step) override;
    [[nodiscard]] QCoro::Task<bool> wakeAtStart() override;
    // With an empty path only the settings are written, and the tiles in the domain stay.
    [[nodiscard]] QString loadCommand(const QString& snapshotPath, const TweakValues& values) const override;
};

} // namespace baylo
