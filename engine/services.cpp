#include "engine/services.h"

namespace baylo::engine {

Services& Services::instance()
{
    static Services services;
    return services;
}

bool Services::has(const QString& pluginName) const
{
    if (pluginName == QLatin1String(plugin::fileLocations))
        return m_locations != nullptr;
    if (pluginName == QLatin1String(plugin::screenInfo))
        return m_screens != nullptr;
    if (pluginName == QLatin1String(plugin::keyValuePreferences))
        return m_prefs != nullptr;
    if (pluginName == QLatin1String(plugin::windowManagement))
        return m_window != nullptr;
    if (pluginName == QLatin1String(plugin::loginItem))
        return m_loginItem != nullptr;
    if (pluginName == QLatin1String(plugin::fileDialogs))
        return m_fileDialogs != nullptr;
    return false;
}

void Services::clear() { *this = Services(); }

} // namespace baylo::engine
