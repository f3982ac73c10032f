#pragma once

namespace baylo::host {

// Test and benchmark runs keep their log away from the user's: BAYLO_LOG_FILE, when set, names the file.
// Only the test build of the program reads it; the user's program cannot be moved by its environment.
void useLogFileFromEnvironment();

} // namespace baylo::host
