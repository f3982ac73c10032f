/*
 * Creates registrars lazily: operator[] leaves a null slot for a new name, so m_order gets each
 * name once.
 */
#include "engine/pluginregistry.h"

namespace baylo::engine {

PluginRegistrar& PluginRegistry::registrarForPlugin(const QString& name)
{
    auto& slot = m_registrars[name];
    if (!slot) {
        slot = std::make_unique<PluginRegistrar>(name, m_messenger);
        m_order.append(name);
    }
    return *slot;
}

} // namespace baylo::engine
