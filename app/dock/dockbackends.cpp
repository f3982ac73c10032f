#include "app/dock/dockbackend.h"
#include "app/dock/macbackend.h"

namespace baylo {

std::shared_ptr<DockBackend> makeDockBackend(DockKind kind)
{
    switch (kind) {
    case DockKind::mac:
        return std::make_shared<MacDockBackend>();
    case DockKind::plank:
    case DockKind::dashToDock:
        break;
    }
    return std::make_shared<MacDockBackend>();
}

} // namespace baylo
