#pragma once

#include "engine/services.h"

#include <memory>

// Global shortcuts on this desktop: Carbon hot keys on macOS, a grab on the root window on X11, and elsewhere
// (Wayland, the offscreen platform of the tests) none, with the sentence the window shows.

namespace baylo::host {

[[nodiscard]] std::shared_ptr<engine::GlobalShortcuts> desktopGlobalShortcuts();

#ifdef Q_OS_MACOS
[[nodiscard]] std::shared_ptr<engine::GlobalShortcuts> carbonGlobalShortcuts(); // globalshortcuts_mac.cpp
#elif defined(BAYLO_HAS_XCB)
// Null when the program does not run on an X11 connection of its own.
[[nodiscard]] std::shared_ptr<engine::GlobalShortcuts> x11GlobalShortcuts(); // globalshortcuts_x11.cpp
#endif

} // namespace baylo::host
