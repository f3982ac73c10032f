#pragma once

#include <string>

namespace docksim {

// The files by which `docksim`, its supervisor and `launchctl` find each other for one HOME, all
// in ~/Library/Application Support/docksim.
[[nodiscard]] std::string lockFile();     // held by the running supervisor
[[nodiscard]] std::string pidFile();      // the supervisor's pid
[[nodiscard]] std::string dockPidFile();  // the current Dock's pid; absent while no Dock is to come
[[nodiscard]] std::string logFile();      // the supervisor's messages
[[nodiscard]] std::string dockExitFile(); // how the last Dock ended: "exit N" or "signal N"
[[nodiscard]] std::string relaunchFile(); // the supervisor's relaunch profile

[[nodiscard]] std::string readText(const std::string& path);
[[nodiscard]] long readPid(const std::string& path);

// 'R', 'S', 'T' (stopped), 'Z' … of a process named exactly Dock, or 0.
[[nodiscard]] char dockProcessState(long pid);
[[nodiscard]] bool alive(long pid);
// The Dock that has written the state file, when it is still there; else 0.
[[nodiscard]] long readyDock();

// Takes the supervisor lock of this HOME: its descriptor, -1 when the file cannot be opened, -2
// when a supervisor holds it.
[[nodiscard]] int takeLock(bool create);
// Whether a supervisor runs for this HOME.
[[nodiscard]] bool supervisorRuns();

} // namespace docksim
