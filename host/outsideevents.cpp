#include "host/outsideevents.h"

#include "engine/methodchannel.h"
#include "engine/services.h"

#include <QCborMap>

#include <utility>

namespace baylo::host {

std::function<void(SingleInstance::OutsideEvent)> outsideEventsToApp()
{
    return [changed = false](SingleInstance::OutsideEvent event) mutable {
        using Event = SingleInstance::OutsideEvent;
        if (event == Event::changed) {
            changed = true;
            return;
        }
        QCborMap arguments;
        if (event == Event::ended)
            arguments.insert(QStringLiteral("changed"), std::exchange(changed, false));
        const engine::MethodChannel channel(engine::kOutsideChangesChannel, engine::Services::instance().messenger());
        (void)channel.invokeMethod(
            event == Event::started ? QStringLiteral("operationStarted") : QStringLiteral("operationEnded"), arguments);
    };
}

} // namespace baylo::host
