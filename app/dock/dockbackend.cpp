/*
 * Finds the known docks by kind or id in one table, and holds DockBackend's defaults for a dock
 * that its commands never end.
 */
#include "app/dock/dockbackend.h"

namespace baylo {

namespace {

constexpr DockKindInfo kKinds[] = {
    {DockKind::mac, "mac", "the Dock"},
    {DockKind::plank, "plank", "Plank"},
    {DockKind::dashToDock, "dash-to-dock", "Dash to Dock"},
};

} // namespace

std::span<const DockKindInfo> dockKinds() { return kKinds; }

const DockKindInfo& dockKindInfo(DockKind kind)
{
    for (const DockKindInfo& info : kKinds)
        if (info.kind == kind)
            return info;
    // The fallback relies on the Mac's row staying first in the table.
    return kKinds[0];
}

std::optional<DockKind> dockKindFromId(const QString& id)
{
    for (const DockKindInfo& info : kKinds)
        if (id == QLatin1String(info.id))
            return info.kind;
    return std::nullopt;
}

DockKind tweaksDock(const Tweaks& tweaks)
{
    const auto found = tweaks.find(kTweakDockKey);
    if (found == tweaks.end() || !found->is_string())
        return DockKind::mac;
    // A missing key, a value that is not a string and an unknown id all end up as the Mac's dock.
    return dockKindFromId(QString::fromStdString(found->get<std::string>())).value_or(DockKind::mac);
}

QCoro::Task<StoppedDockChange> DockBackend::runChange(QString tag, QString command, DockRestart)
{
    StoppedDockChange change;
    change.result = co_await runCommand(tag, command);
    // Set even when the command failed; only `result` tells of that.
    change.dockBack = true;
    co_return change;
}

QCoro::Task<bool> DockBackend::cameBack(DockRestart) { co_return true; }

QCoro::Task<bool> DockBackend::wakeAtStart() { co_return true; }

} // namespace baylo
