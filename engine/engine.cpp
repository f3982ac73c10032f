/*
 * Registers an engine's messenger with the shared Services and withdraws it on destruction unless
 * another has replaced it.
 */
#include "engine/engine.h"

#include "engine/services.h"

namespace baylo::engine {

Engine::Engine() { Services::instance().setMessenger(&m_messenger); }

Engine::~Engine()
{
    if (Services::instance().messenger() == &m_messenger)
        Services::instance().setMessenger(nullptr);
}

} // namespace baylo::engine
