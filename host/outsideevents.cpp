/*
 * Turns a command line's reports into host events, holding a change back until the end that
 * reports it.
 */
#include "host/outsideevents.h"

#include "engine/services.h"

#include <utility>

namespace baylo::host {

std::function<void(SingleInstance::OutsideEvent)> outsideEventsToApp()
{
    // The flag lives in the returned function, so a copy of it would track changes separately.
    return [changed = false](SingleInstance::OutsideEvent event) mutable {
        engine::HostEvents* events = engine::Services::instance().events();
        switch (event) {
        case SingleInstance::OutsideEvent::started:
            emit events->outsideOperationStarted();
            return;
        case SingleInstance::OutsideEvent::changed:
            changed = true;
            return;
        case SingleInstance::OutsideEvent::ended:
            // Read and cleared in one step: changed, ended passes true; a second ended passes
            // false.
            emit events->outsideOperationEnded(std::exchange(changed, false));
            return;
        }
    };
}

} // namespace baylo::host
