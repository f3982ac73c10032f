// `docksim start|stop|status`: the per-HOME supervisor that plays launchd's part for the Dock. It
// starts a Dock, and starts a new one shortly after the old one has ended; a Dock that is only
// stopped (SIGSTOP) is left alone until it dies. `docksim view` runs the window that draws the Dock.

#include "docksim/paths.h"
#include "docksim/tool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto restartDelay = 300ms;
constexpr auto longestDelay = 5s;
constexpr auto startTimeout = 10s;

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
    const auto state = nlohmann::json::parse(readText(stateFile()), nullptr, false);
    if (!state.is_object() || !state.contains("pid") || !state["pid"].is_number_integer())
        return 0;
    const long pid = state["pid"].get<long>();
    return pid == readPid(dockPidFile()) && alive(pid) ? pid : 0;
}

// Holds the supervisor lock of this HOME: -1 when another supervisor holds it.
int takeLock(bool create)
{
    const int fd = ::open(lockFile().c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

// A program installed beside this one.
std::string besideSelf(const std::string& name)
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return name;
    const std::string self(buf, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + name;
}

std::string dockProgram()
{
    return besideSelf("Dock");
}

void writePid(const std::string& path, long pid)
{
    (void)writeAtomically(path, std::to_string(pid) + "\n");
}

class Supervisor {
public:
    Supervisor(std::string program, long owner)
        : m_program(std::move(program))
        , m_owner(owner)
    {
    }

    int run()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
            sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        m_home = home();
        spawn();
        for (;;) {
            auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(200ms);
            if (m_dock == 0)
                wait = std::clamp(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(m_restartAt - Clock::now()),
                    std::chrono::nanoseconds(1), wait);
            const timespec ts{0, static_cast<long>(wait.count())};
            const int sig = sigtimedwait(&set, nullptr, &ts);
            if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP)
                return shutdown();
            reap();
            if (m_dock == 0 && Clock::now() >= m_restartAt)
                spawn();
            if (ownerGone() || homeGone())
                return shutdown();
        }
    }

private:
    std::string m_program;
    long m_owner;
    std::string m_home;
    pid_t m_dock = 0;
    Clock::time_point m_startedAt;
    Clock::time_point m_restartAt;
    std::chrono::milliseconds m_backoff = restartDelay;

    void spawn()
    {
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            // A supervisor that is killed outright takes its Dock with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            ::execl(m_program.c_str(), "Dock", static_cast<char*>(nullptr));
            std::cerr << "docksim: cannot run " << m_program << ": " << std::strerror(errno) << '\n';
            ::_exit(127);
        }
        if (pid < 0) {
            std::cerr << "docksim: cannot start the Dock: " << std::strerror(errno) << '\n';
            m_restartAt = Clock::now() + longestDelay;
            return;
        }
        m_dock = pid;
        m_startedAt = Clock::now();
        writePid(dockPidFile(), pid);
    }

    void reap()
    {
        int status = 0;
        pid_t pid = 0;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            if (pid != m_dock)
                continue;
            m_dock = 0;
            // A Dock that ends by itself at once (it cannot start) is retried ever more slowly;
            // one that is killed comes back after the usual short pause.
            const bool failedAtStart =
                WIFEXITED(status) && WEXITSTATUS(status) != 0 && Clock::now() - m_startedAt < 1s;
            m_backoff = failedAtStart ? std::min<std::chrono::milliseconds>(m_backoff * 2, longestDelay)
                                      : restartDelay;
            m_restartAt = Clock::now() + m_backoff;
        }
    }

    [[nodiscard]] bool ownerGone() const
    {
        return m_owner > 0 && ::kill(static_cast<pid_t>(m_owner), 0) != 0 && errno == ESRCH;
    }

    [[nodiscard]] bool homeGone() const
    {
        struct stat st {};
        return ::stat(m_home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
    }

    int shutdown()
    {
        if (m_dock > 0) {
            ::kill(m_dock, SIGKILL);
            ::waitpid(m_dock, nullptr, 0);
        }
        ::unlink(dockPidFile().c_str());
        ::unlink(pidFile().c_str());
        return 0;
    }
};

bool waitForDock(Clock::duration timeout)
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        if (readyDock() > 0)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Detaches from the caller completely (new session, no inherited descriptors but the lock), so a
// test runner that waits for its child's output never waits for the supervisor.
int daemonize(int lockFd, long owner, const std::string& program)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return fail(std::string("docksim: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0)
        return fail(std::string("docksim: cannot start the supervisor: ") + std::strerror(errno));
    if (child == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int in = ::open("/dev/null", O_RDONLY);
        const int log = ::open(logFile().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(in, STDIN_FILENO);
        ::dup2(log >= 0 ? log : in, STDOUT_FILENO);
        ::dup2(log >= 0 ? log : in, STDERR_FILENO);
        ::dup2(lockFd, 3);
        ::dup2(ready[1], 4);
        ::fcntl(3, F_SETFD, FD_CLOEXEC);
        ::close_range(5, ~0U, 0);
        ::chdir("/");
        writePid(pidFile(), ::getpid());
        if (::write(4, "1", 1) != 1)
            ::_exit(1);
        ::close(4);
        Supervisor supervisor(program, owner);
        ::_exit(supervisor.run());
    }
    ::close(ready[1]);
    ::waitpid(child, nullptr, 0);
    char byte = 0;
    ssize_t n = 0;
    while ((n = ::read(ready[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    ::close(lockFd);
    if (n != 1)
        return fail("docksim: the supervisor did not start for " + home());
    if (!waitForDock(startTimeout))
        return fail("docksim: the Dock did not come up for " + home() + " (see " + logFile() + ")");
    std::cout << "docksim: started for " << home() << " (supervisor " << readPid(pidFile()) << ", Dock "
              << readyDock() << ")\n";
    return 0;
}

std::optional<std::string> checkHome()
{
    const std::string h = home();
    struct stat st {};
    if (h.empty() || ::stat(h.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "docksim: HOME must be an existing folder given by an absolute path";
    return std::nullopt;
}

int start(const Args& a)
{
    long owner = 0;
    if (a.size() == 2 && a[0] == "--owner") {
        try {
            owner = std::stol(a[1]);
        } catch (...) {
            return fail("docksim: --owner needs a process id");
        }
    } else if (!a.empty()) {
        return fail("usage: docksim start [--owner PID]");
    }
    if (const auto bad = checkHome())
        return fail(*bad);
    const std::string program = dockProgram();
    if (::access(program.c_str(), X_OK) != 0)
        return fail("docksim: cannot find the Dock program at " + program);
    if (!makeDirs(docksimDir()))
        return fail("docksim: cannot create " + docksimDir() + ": " + std::strerror(errno));
    const int lockFd = takeLock(true);
    if (lockFd == -1)
        return fail("docksim: cannot open " + lockFile() + ": " + std::strerror(errno));
    if (lockFd == -2) {
        if (!waitForDock(startTimeout))
            return fail("docksim: a supervisor runs for " + home() + " but its Dock did not come up");
        std::cout << "docksim: already running for " << home() << " (supervisor " << readPid(pidFile())
                  << ")\n";
        return 0;
    }
    return daemonize(lockFd, owner, program);
}

int stop(const Args& a)
{
    if (!a.empty())
        return fail("usage: docksim stop");
    if (const auto bad = checkHome())
        return fail(*bad);
    int fd = takeLock(false);
    if (fd >= 0 || fd == -1) {
        if (fd >= 0)
            ::close(fd);
        std::cout << "docksim: not running for " << home() << '\n';
        return 0;
    }
    const long pid = readPid(pidFile());
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
        fd = takeLock(false);
        if (fd >= 0 || fd == -1)
            break;
    }
    if (fd == -2 && pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        for (auto until = Clock::now() + 2s; Clock::now() < until && fd == -2;
             std::this_thread::sleep_for(10ms))
            fd = takeLock(false);
    }
    if (fd >= 0)
        ::close(fd);
    if (fd == -2)
        return fail("docksim: the supervisor for " + home() + " did not stop");
    std::cout << "docksim: stopped for " << home() << '\n';
    return 0;
}

int status(const Args& a)
{
    if (!a.empty())
        return fail("usage: docksim status");
    if (const auto bad = checkHome())
        return fail(*bad);
    const int fd = takeLock(false);
    if (fd != -2) {
        if (fd >= 0)
            ::close(fd);
        std::cout << "docksim: not running for " << home() << '\n';
        return 1;
    }
    const long dock = readPid(dockPidFile());
    const char state = dockProcessState(dock);
    std::string dockText = "Dock restarting";
    if (state == 'T' || state == 't')
        dockText = "Dock " + std::to_string(dock) + " stopped";
    else if (alive(dock))
        dockText = "Dock " + std::to_string(dock) + " running";
    std::cout << "docksim: running for " << home() << " (supervisor " << readPid(pidFile()) << ", "
              << dockText << ")\n";
    return 0;
}

int view(const Args& a)
{
    const std::string program = besideSelf("docksim-view");
    std::vector<char*> argv{const_cast<char*>("docksim-view")};
    for (const std::string& arg : a)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return fail("docksim: cannot run " + program + ": " + std::strerror(errno));
}

int run(const Args& args)
{
    const std::string verb = args.empty() ? "" : args[0];
    const Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (verb == "start")
        return start(rest);
    if (verb == "stop")
        return stop(rest);
    if (verb == "status")
        return status(rest);
    if (verb == "view")
        return view(rest);
    return fail("usage: docksim start [--owner PID] | stop | status | view\n"
                "  manages the Dock and its supervisor for the current HOME; view shows it in a window");
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("docksim", argc, argv, run);
}
