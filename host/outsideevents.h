#pragma once

#include "host/singleinstance.h"

#include <functional>

namespace baylo::host {

// Passes what a command line says of its operations to the app library through the host's events: an
// operation started, then ended with whether anything changed meanwhile.
[[nodiscard]] std::function<void(SingleInstance::OutsideEvent)> outsideEventsToApp();

} // namespace baylo::host
