#pragma once

namespace baylo::host {

// Test and benchmark runs keep their log away from the user's: BAYLO_LOG_FILE, when set, names the file.
// Only the test build of the program reads it; the user's program cannot be moved by its environment.
void useLogFileFromEnvironment();
// BAYLO_COMMAND_TIME_LIMIT_MS, when set, shortens how long any one command may take (and so how long a
// suspended holder of the Dock is waited for before the user is told).
void useCommandTimeLimitFromEnvironment();

} // namespace baylo::host
