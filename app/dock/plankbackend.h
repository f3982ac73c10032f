#pragma once

#include "app/dock/gsettingsdock.h"

namespace baylo {

// Plank's first dock: its settings in the relocatable schema at /net/launchpad/plank/docks/dock1/, its pinned
// apps the launcher files in $XDG_CONFIG_HOME/plank/dock1/launchers, in the order of the key `dock-items`.
// Minimal moves the launchers into Baylo's backup folder (with that order) and back; Plank follows its folder.
class PlankBackend : public GsettingsBackend {
public:
    PlankBackend();

    [[nodiscard]] DockKind kind() const override { return DockKind::plank; }
    [[nodiscard]] QCoro::Task<DockReading> read() override;
    [[nodiscard]] QCoro::Task<ModeSwitchEnd> switchToMinimal(QDateTime lastRestore) override;
    [[nodiscard]] QCoro::Task<ModeSwitchEnd> switchToNormal() override;
    [[nodiscard]] QCoro::Task<> resetToFactory() override;
    [[nodiscard]] QString factoryResetQuestion() const override;

    [[nodiscard]] QString exportSnapshotCommand(const QString& path) const override;
    [[nodiscard]] QString restoreSnapshotCommand(const QString& path) const override;
    [[nodiscard]] QString checkSnapshotCommand(const QString& path) const override;
    [[nodiscard]] QString snapshotAppCountCommand(const QString& path) const override;
    [[nodiscard]] QString loadCommand(const QString& snapshotPath, const TweakValues& values) const override;
    // The whole lines switchToMinimal and switchToNormal run.
    [[nodiscard]] QString minimalCommand() const;
    [[nodiscard]] QString normalCommand() const;

    // Where Plank keeps the launchers, and where Minimal keeps them meanwhile (from the environment, each call).
    [[nodiscard]] static QString launcherFolder();
    [[nodiscard]] static QString backupFolder();

private:
    [[nodiscard]] QString minimalBody() const;
    [[nodiscard]] QString normalBody() const;
    [[nodiscard]] QString restoreBody(const QString& path) const;
};

} // namespace baylo
