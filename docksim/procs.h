#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace docksim {

// The processes the stand-ins play, which on a Mac belong to one user's session: `killall` and
// `pgrep` see them only when they run for the current HOME.
[[nodiscard]] bool sessionProcessName(const std::string& name);

struct Process {
    pid_t pid = 0;
    std::string name; // as the kernel keeps it (the executable's file name)
    char state = 0;   // 'R', 'S', 'T' (stopped), …
    uid_t uid = 0;    // real user id
};

// Live processes of this user running for the current HOME (the HOME they were started with),
// lowest pid first.
[[nodiscard]] std::vector<Process> sessionProcesses();

// A user given as a number or a name, as `-u` takes it; nothing for an unknown name.
[[nodiscard]] std::optional<uid_t> userId(const std::string& user);

// The system's own program of that name on PATH, skipping the stand-in itself; empty when none.
[[nodiscard]] std::string systemTool(const std::string& name);

// Runs the system's program with the same arguments in place of this one (returns only on failure,
// with a message).
int passToSystem(const std::string& name, char** argv);

} // namespace docksim
