/*
 * Holds the process-wide registry, built on first use; clear() drops only its own references, so a
 * service shared elsewhere lives on.
 */
#include "engine/services.h"

namespace baylo::engine {

Services& Services::instance()
{
    static Services services;
    return services;
}

void Services::clear()
{
    m_prefs.reset();
    m_locations.reset();
    m_screens.reset();
    m_window.reset();
    m_loginItem.reset();
    m_fileDialogs.reset();
    m_fileIcons.reset();
    m_surface.reset();
    m_statusItem.reset();
    m_shortcuts.reset();
    m_operationLock.clear();
}

} // namespace baylo::engine
