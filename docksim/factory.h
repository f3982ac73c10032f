#pragma once

#include "docksim/value.h"

#include <string>

namespace docksim {

// The com.apple.dock domain a freshly reset Dock writes: twelve pinned apps in persistent-apps,
// the Downloads stack of `home` in persistent-others, and none of the settings a user changes.
[[nodiscard]] Dict factoryDock(const std::string& home);

} // namespace docksim
