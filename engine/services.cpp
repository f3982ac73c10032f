#include "engine/services.h"

namespace baylo::engine {

Services& Services::instance()
{
    static Services services;
    return services;
}

} // namespace baylo::engine
