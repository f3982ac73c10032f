#pragma once

#include "engine/messenger.h"
#include "engine/pluginregistry.h"

namespace baylo::engine {

// The engine a host window runs the app library on: the messenger both sides talk over and the
// registry the host's plug-ins register with. While it lives, the app library reaches its
// messenger through Services.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] BinaryMessenger* messenger() { return &m_messenger; }
    [[nodiscard]] PluginRegistry& registry() { return m_registry; }

private:
    BinaryMessenger m_messenger;
    PluginRegistry m_registry{&m_messenger};
};

} // namespace baylo::engine
