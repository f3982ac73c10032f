/*
 * Defines the lcHost category, which logging rules address as baylo.host.
 */
#include "host/logging.h"

namespace baylo::host {

Q_LOGGING_CATEGORY(lcHost, "baylo.host")

} // namespace baylo::host
