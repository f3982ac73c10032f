#pragma once

#include "app/dock/gsettingsdock.h"

namespace baylo {

// Dash to Dock (and Ubuntu Dock, the same extension): its settings in org.gnome.shell.extensions.dash-to-dock,
// its pinned apps GNOME Shell's `favorite-apps`, which Baylo never changes but in a snapshot's restore. Minimal
// hides the favorites from the dock (`show-favorites`), leaving the list itself alone.
class DashToDockBackend : public GsettingsBackend {
public:
    DashToDockBackend();

    [[nodiscard]] DockKind kind() const override { return DockKind::dashToDock; }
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

private:
    [[nodiscard]] QString restoreBody(const QString& path) const;
    [[nodiscard]] QString modeBody(Mode mode) const;
};

} // namespace baylo
