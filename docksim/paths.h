#pragma once

#include <optional>
#include <string>

namespace docksim {

// $HOME, which every tool and the Dock work under. Empty when HOME is unset, empty or relative.
[[nodiscard]] std::string home();

// ~/Library/Preferences, where every domain lives.
[[nodiscard]] std::string preferencesDir();

// The file of a domain: ~/Library/Preferences/<domain>.plist; the global domain's names map to
// .GlobalPreferences, and an absolute path names its own file (".plist" added when missing).
// Nothing for a name that would reach outside the preferences folder.
[[nodiscard]] std::optional<std::string> domainFile(const std::string& domain);

// ~/Library/Application Support/docksim: the Dock's state file, the running-apps list, the
// supervisor's lock and pid files.
[[nodiscard]] std::string docksimDir();
[[nodiscard]] std::string stateFile();
[[nodiscard]] std::string runningAppsFile();

// A program installed beside the running one (the stand-ins start each other from there).
[[nodiscard]] std::string besideSelf(const std::string& name);

// Creates a folder and its missing parents; false with errno set when that fails.
[[nodiscard]] bool makeDirs(const std::string& path);

} // namespace docksim
