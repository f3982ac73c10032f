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
    return kKinds[0];
}

std::optional<DockKind> dockKindFromId(const QString& id)
{
    for (const DockKindInfo& info : kKinds)
        if (id == QLatin1String(info.id))
            return info.kind;
    return std::nullopt;
}

} // namespace baylo
