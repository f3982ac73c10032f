#pragma once

#include "docksim/value.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace docksim {

// What the Dock started from: its domain as read (nothing when the file could not be read) and
// the apps that run.
struct DockInput {
    std::optional<Dict> domain;
    std::string domainStatus; // "ok", "factory" (written because absent) or "unreadable"
    std::vector<std::string> running;
};

// What the Dock shows, as its state file holds it:
//   pid, revision, domain, staticOnly,
//   settings  — every setting Baylo knows, as applied (each key's own default when unset or unusable),
//   tiles     — in Dock order; Finder first, then in Normal mode the pinned apps, running apps
//               that are not pinned, recent apps (when show-recents) and persistent-others;
//               in static-only mode only the running apps. Each has its section, tile-type (`type`),
//               `kind` (app, file, folder, url, spacer, small-spacer, flex-spacer), `label` (its
//               name: the file-label, else the file's name; a URL tile's label, else its URL;
//               none for spacers), `bundle`, `url`, `guid` where it has them, `running`, and for
//               folders `display` (stack, folder), `view` (automatic, fan, grid, list) and `sort`,
//   running   — the running-apps list it used.
[[nodiscard]] nlohmann::ordered_json dockState(const DockInput& input, long pid, int revision);

// One bundle identifier a line; blank lines and lines starting with # are skipped, repeats dropped.
[[nodiscard]] std::vector<std::string> parseRunningApps(const std::string& text);

} // namespace docksim
