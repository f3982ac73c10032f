/*
 * Makes a new backend for the requested dock and hands it out as a shared pointer, so callers can
 * share ownership; a value outside the enumeration gets the Mac's.
 */
#include "app/dock/dashtodockbackend.h"
#include "app/dock/dockbackend.h"
#include "app/dock/macbackend.h"
#include "app/dock/plankbackend.h"

namespace baylo {

std::shared_ptr<DockBackend> makeDockBackend(DockKind kind)
{
    switch (kind) {
    case DockKind::mac:
        return std::make_shared<MacDockBackend>();
    case DockKind::plank:
        return std::make_shared<PlankBackend>();
    case DockKind::dashToDock:
        return std::make_shared<DashToDockBackend>();
    }
    return std::make_shared<MacDockBackend>();
}

} // namespace baylo
