/*
 * Lets the processes of one HOME find each other through small files in a shared directory.
 * Whether a supervisor runs is told by the lock, not by its pid file. A Dock's pid is checked
 * against /proc, and readyDock accepts it only when the state file and the pid file agree.
 */
#include "docksim/session.h"

#include "docksim/paths.h"

#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace docksim {

std::string lockFile()
{
    return docksimDir() + "/supervisor.lock";
}
std::string pidFile()
{
    return docksimDir() + "/supervisor.pid";
}
std::string dockPidFile()
{
    return docksimDir() + "/dock.pid";
}
std::string logFile()
{
    return docksimDir() + "/supervisor.log";
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long readPid(const std::string& path)
{
    try {
        // Text after the number is ignored, so "42\n" gives 42; a missing or empty file makes stol
        // throw and ends as 0.
        return std::stol(readText(path));
    } catch (...) {
        return 0;
    }
}

// 'R', 'S', 'T' (stopped), 'Z' … of a process named exactly Dock, or 0.
char dockProcessState(long pid)
{
    if (pid <= 0)
        return 0;
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const auto open = stat.find('(');
    // The last parenthesis is taken because a process name may contain some itself. In "77 (Dock)
    // S" the closing one is at 8 and the state at 10.
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size())
        return 0;
    if (stat.substr(open + 1, close - open - 1) != "Dock")
        return 0;
    return stat[close + 2];
}

bool alive(long pid)
{
    const char state = dockProcessState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

// The Dock that has written the state file, when it is still there.
long readyDock()
{
    // With exceptions off, a missing or half-written file parses to a discarded value, which is
    // not an object.
    const auto state = nlohmann::json::parse(readText(stateFile()), nullptr, false);
    if (!state.is_object() || !state.contains("pid") || !state["pid"].is_number_integer())
        return 0;
    const long pid = state["pid"].get<long>();
    return pid == readPid(dockPidFile()) && alive(pid) ? pid : 0;
}


int takeLock(bool create)
{
    // O_CLOEXEC keeps the lock from living on in a program started by the holder.
    const int fd = ::open(lockFile().c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

std::string dockExitFile()
{
    return docksimDir() + "/dock.exit";
}

std::string relaunchFile()
{
    return docksimDir() + "/relaunch";
}

bool supervisorRuns()
{
    const int fd = takeLock(false);
    // The test takes the lock itself for a moment; closing the descriptor gives it up again.
    if (fd >= 0)
        ::close(fd);
    return fd == -2;
}

} // namespace docksim
