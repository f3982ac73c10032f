#pragma once

#include "app/dock/dockbackend.h"

namespace baylo {

// Stands for a dock that is not there (none found, or BAYLO_DOCK naming none): every read says why, every change is
// refused with that text, and nothing runs.
class MissingDockBackend final : public DockBackend {
public:
    explicit MissingDockBackend(QString problem)
        : m_problem(std::move(problem))
    {
    }

    [[nodiscard]] DockKind kind() const override { return DockKind::mac; }
    [[nodiscard]] bool present() const override { return false; }
    [[nodiscard]] bool has(DockSetting) const override { return false; }
    [[nodiscard]] bool hasSpacers() const override { return false; }
    [[nodiscard]] bool hasItems() const override { return false; }

    [[nodiscard]] QCoro::Task<DockReading> read() override;
    [[nodiscard]] QCoro::Task<DockStep> write(const DockKey&, QVariant, DockSettings) override;
    [[nodiscard]] QCoro::Task<DockStep> reset(const DockKey&) override;
    [[nodiscard]] QCoro::Task<ModeSwitchEnd> switchToMinimal(QDateTime) override;
    [[nodiscard]] QCoro::Task<ModeSwitchEnd> switchToNormal() override;
    [[nodiscard]] QCoro::Task<DockStep> addSpacer() override;
    [[nodiscard]] QCoro::Task<> resetToFactory() override;
    [[nodiscard]] QString factoryResetQuestion() const override { return m_problem; }
    [[nodiscard]] QString exportSnapshotCommand(const QString&) const override { return refusal(); }
    [[nodiscard]] QString restoreSnapshotCommand(const QString&) const override { return refusal(); }
    [[nodiscard]] QString checkSnapshotCommand(const QString&) const override { return refusal(); }
    [[nodiscard]] QString snapshotAppCountCommand(const QString&) const override { return QStringLiteral("echo 0"); }
    [[nodiscard]] QString loadCommand(const QString&, const TweakValues&) const override { return refusal(); }

private:
    // A line that fails with the reason on standard error, so a step built on it says why in the log.
    [[nodiscard]] QString refusal() const;

    QString m_problem;
};

} // namespace baylo
