// `docksim start|stop|status`: the per-HOME supervisor that plays launchd's part for the Dock. It
// starts a Dock, and after the old one has ended starts a new one shortly or not at all, as the
// relaunch profile DOCKSIM_RELAUNCH (read by `docksim start`) says:
//   always      every Dock that ends comes back;
//   crash-only  a Dock that quits (SIGTERM, SIGINT, SIGHUP or exit 0) stays down, one that
//               crashes or is killed (SIGKILL, …) comes back;
//   never       every Dock that ends stays down.
// `launchctl kickstart` starts the Dock in every profile. A Dock that is only stopped (SIGSTOP) is
// left alone until it dies. `docksim view` runs the window that draws the Dock.

#include "docksim/paths.h"
#include "docksim/procs.h"
#include "docksim/session.h"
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

// The first two pace the restarts in Supervisor: the usual pause and the cap its doubling reaches.
// The third is how long `docksim start` waits for a Dock to be ready.
constexpr auto restartDelay = 300ms;
constexpr auto longestDelay = 5s;
constexpr auto startTimeout = 10s;

std::string dockProgram()
{
    return besideSelf("Dock");
}

void writePid(const std::string& path, long pid)
{
    (void)writeAtomically(path, std::to_string(pid) + "\n");
}

enum class Relaunch { Always, CrashOnly, Never };

// Gives nothing for an unknown name, so start() can refuse it before it takes the lock or forks.
std::optional<Relaunch> relaunchProfile(const std::string& name)
{
    if (name.empty() || name == "always")
        return Relaunch::Always;
    if (name == "crash-only")
        return Relaunch::CrashOnly;
    if (name == "never")
        return Relaunch::Never;
    return std::nullopt;
}

// Whether a Dock that ended so comes back under `profile`.
bool comesBack(Relaunch profile, int status)
{
    // A worked case for crash-only: death by SIGKILL gives true, death by SIGTERM or `exit 0`
    // gives false, and exit 127 after a failed exec gives true.
    switch (profile) {
    case Relaunch::Always:
        return true;
    case Relaunch::Never:
        return false;
    case Relaunch::CrashOnly:
        if (WIFSIGNALED(status)) {
            const int sig = WTERMSIG(status);
            return sig != SIGTERM && sig != SIGINT && sig != SIGHUP;
        }
        return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    return true;
}

// A single-threaded loop around at most one Dock. `m_dock` > 0 means a Dock not yet reaped;
// `m_dock` == 0 with `m_down` false means a restart is due at `m_restartAt`; `m_down` true means
// only a kickstart starts one. It runs in the detached process made by daemonize(), which holds
// the lock for as long as it lives.
class Supervisor {
public:
    Supervisor(std::string program, long owner, Relaunch profile)
        : m_program(std::move(program))
        , m_owner(owner)
        , m_profile(profile)
    {
    }

    int run()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2})
            sigaddset(&set, s);
        // The signals are blocked before the first fork and then taken one at a time by
        // sigtimedwait(). So no handler is needed, and a SIGCHLD from a Dock that dies at once
        // stays pending instead of being lost.
        sigprocmask(SIG_BLOCK, &set, nullptr);
        m_home = home();
        spawn();
        for (;;) {
            // The longest sleep. Neither the owner's end nor the removal of HOME sends a signal,
            // so both are polled at least this often.
            auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(200ms);
            // With a restart pending the sleep is cut to fit: due in 50 ms waits 50 ms, due in 5 s
            // waits 200 ms, overdue waits 1 ns. The lower bound keeps the timespec from going
            // negative, and the upper one keeps it below a second, so its seconds field can stay
            // 0.
            if (m_dock == 0 && !m_down)
                wait = std::clamp(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(m_restartAt - Clock::now()),
                    std::chrono::nanoseconds(1), wait);
            const timespec ts{0, static_cast<long>(wait.count())};
            const int sig = sigtimedwait(&set, nullptr, &ts);
            if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP)
                return shutdown();
            if (sig == SIGUSR1 || sig == SIGUSR2)
                kickstart(sig == SIGUSR2);
            // Done every round, whatever woke the loop, and before the restart test, so a Dock
            // killed by a kickstart can be replaced in the round that collects it.
            reap();
            if (m_dock == 0 && !m_down && Clock::now() >= m_restartAt)
                spawn();
            if (ownerGone() || homeGone())
                return shutdown();
        }
    }

private:
    std::string m_program;
    // 0 when no owner was given; ownerGone() is then false for good.
    long m_owner;
    Relaunch m_profile;
    std::string m_home;
    pid_t m_dock = 0;
    bool m_down = false;       // the last Dock ended and stays down until a kickstart
    bool m_kicked = false;     // the Dock was killed by a kickstart -k: it comes back at once
    Clock::time_point m_startedAt;
    Clock::time_point m_restartAt;
    std::chrono::milliseconds m_backoff = restartDelay;

    // Forks and execs a Dock. Only a successful fork sets `m_dock`, the start time and the pid
    // file; a failed exec shows up later in reap() as a Dock that exited with 127.
    void spawn()
    {
        m_down = false;
        // Taken before the fork so the child has something to compare getppid() with.
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The signal mask survives exec. Without this reset the Dock would start with SIGTERM
            // and the others blocked and could not be ended by them.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            // A supervisor that is killed outright takes its Dock with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal covers only what happens after prctl(). If the supervisor died
            // between the fork and that call, the child already has another parent and must end
            // itself.
            if (::getppid() != parent)
                ::_exit(1);
            ::execl(m_program.c_str(), "Dock", static_cast<char*>(nullptr));
            std::cerr << "docksim: cannot run " << m_program << ": " << std::strerror(errno) << '\n';
            ::_exit(127);
        }
        if (pid < 0) {
            std::cerr << "docksim: cannot start the Dock: " << std::strerror(errno) << '\n';
            // `m_dock` stays 0 and `m_down` false, so run() tries again after this pause.
            m_restartAt = Clock::now() + longestDelay;
            return;
        }
        m_dock = pid;
        m_startedAt = Clock::now();
        writePid(dockPidFile(), pid);
    }

    // `launchctl kickstart`: starts a Dock when none runs; with -k kills the running one first.
    void kickstart(bool killFirst)
    {
        // With a Dock running, -k only kills it; the new one is started by run() once reap() has
        // seen the end. Without -k a running Dock is left as it is.
        if (m_dock > 0) {
            if (killFirst) {
                m_kicked = true;
                ::kill(m_dock, SIGKILL);
            }
            return;
        }
        // A start by hand forgets earlier failures, so the next pause counts from 300 ms again.
        m_backoff = restartDelay;
        spawn();
    }

    void reap()
    {
        int status = 0;
        pid_t pid = 0;
        // Pending SIGCHLDs merge into one, so this collects until waitpid() has no more ended
        // child to give.
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            if (pid != m_dock)
                continue;
            m_dock = 0;
            (void)writeAtomically(dockExitFile(), (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                                      : "exit " + std::to_string(WEXITSTATUS(status))) +
                                                      "\n");
            // Comes before the profile is asked, so `kickstart -k` brings the Dock back even under
            // `never`.
            if (m_kicked) {
                m_kicked = false;
                m_restartAt = Clock::now();
                continue;
            }
            if (!comesBack(m_profile, status)) {
                m_down = true;
                ::unlink(dockPidFile().c_str());
                continue;
            }
            // A Dock that ends by itself at once (it cannot start) is retried ever more slowly;
            // one that is killed comes back after the usual short pause.
            const bool failedAtStart =
                WIFEXITED(status) && WEXITSTATUS(status) != 0 && Clock::now() - m_startedAt < 1s;
            // The doubling comes before the first wait: a Dock that keeps failing within a second
            // is retried after 600, 1200, 2400, 4800 and then 5000 ms. Any other end sets the
            // pause back to 300 ms.
            m_backoff = failedAtStart ? std::min<std::chrono::milliseconds>(m_backoff * 2, longestDelay)
                                      : restartDelay;
            m_restartAt = Clock::now() + m_backoff;
        }
    }

    [[nodiscard]] bool ownerGone() const
    {
        // Signal 0 only tests for the process. Just ESRCH counts as gone: EPERM means it exists
        // but belongs to another user.
        return m_owner > 0 && ::kill(static_cast<pid_t>(m_owner), 0) != 0 && errno == ESRCH;
    }

    [[nodiscard]] bool homeGone() const
    {
        struct stat st {};
        return ::stat(m_home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
    }

    int shutdown()
    {
        // SIGKILL also ends a stopped Dock, so the blocking wait is short. As the lock is held
        // until this process exits, stop() can take it only after the Dock has been collected.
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
int daemonize(int lockFd, long owner, const std::string& program, Relaunch profile, const std::string& profileName)
{
    // Tells the caller how the start went: one byte once the supervisor has written its files, or
    // end of file if it died before. The caller must close its own write end, or that end of file
    // would never come.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return fail(std::string("docksim: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0)
        return fail(std::string("docksim: cannot start the supervisor: ") + std::strerror(errno));
    if (child == 0) {
        ::setsid();
        // The second fork leaves the supervisor without session leadership, so it cannot acquire a
        // controlling terminal. The process in between exits at once, which lets the caller's
        // waitpid() return. If this fork fails, the pipe closes without a byte.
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
        // Written before the byte is sent, because the caller reads the pid file for its message
        // after it has received it.
        writePid(pidFile(), ::getpid());
        (void)writeAtomically(relaunchFile(), profileName + "\n");
        ::unlink(dockExitFile().c_str());
        if (::write(4, "1", 1) != 1)
            ::_exit(1);
        ::close(4);
        Supervisor supervisor(program, owner, profile);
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
    // On a timeout only this command fails; the supervisor goes on running and retrying.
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
    const char* relaunch = std::getenv("DOCKSIM_RELAUNCH");
    const std::string profileName = relaunch && *relaunch ? relaunch : "always";
    const std::optional<Relaunch> profile = relaunchProfile(profileName);
    if (!profile)
        return fail("docksim: DOCKSIM_RELAUNCH must be always, crash-only or never, not '" + profileName + "'");
    const std::string program = dockProgram();
    if (::access(program.c_str(), X_OK) != 0)
        return fail("docksim: cannot find the Dock program at " + program);
    if (!makeDirs(docksimDir()))
        return fail("docksim: cannot create " + docksimDir() + ": " + std::strerror(errno));
    // takeLock() gives a descriptor when the lock is ours, -1 when the file cannot be opened and
    // -2 when another process holds it. The lock, not the pid file, decides whether a supervisor
    // runs.
    const int lockFd = takeLock(true);
    if (lockFd == -1)
        return fail("docksim: cannot open " + lockFile() + ": " + std::strerror(errno));
    // Starting twice is no error: this waits for the existing Dock and succeeds. The owner and
    // profile given now have no effect, as the running supervisor keeps its own.
    if (lockFd == -2) {
        if (!waitForDock(startTimeout))
            return fail("docksim: a supervisor runs for " + home() + " but its Dock did not come up");
        std::cout << "docksim: already running for " << home() << " (supervisor " << readPid(pidFile())
                  << ")\n";
        return 0;
    }
    return daemonize(lockFd, owner, program, *profile, profileName);
}

// The preferences daemon ends with the session, writing what it holds first.
void stopPrefsDaemon()
{
    std::vector<pid_t> daemons;
    for (const Process& p : sessionProcesses())
        if (p.name == "cfprefsd" && ::kill(p.pid, SIGTERM) == 0)
            daemons.push_back(p.pid);
    // All daemons are signalled first and then waited for, each for up to 2 s; one that takes
    // longer is left without an error.
    for (const pid_t pid : daemons)
        for (auto until = Clock::now() + 2s; Clock::now() < until && ::kill(pid, 0) == 0;
             std::this_thread::sleep_for(10ms)) {
        }
}

int stop(const Args& a)
{
    if (!a.empty())
        return fail("usage: docksim stop");
    if (const auto bad = checkHome())
        return fail(*bad);
    int fd = takeLock(false);
    // No supervisor holds the lock, but a preferences daemon may still be running, so it is ended
    // here too.
    if (fd >= 0 || fd == -1) {
        if (fd >= 0)
            ::close(fd);
        stopPrefsDaemon();
        std::cout << "docksim: not running for " << home() << '\n';
        return 0;
    }
    const long pid = readPid(pidFile());
    // The test matters: kill() with pid 0 would signal the caller's whole process group.
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    // Tries the lock every 10 ms, as getting it proves that the supervisor has ended.
    for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
        fd = takeLock(false);
        if (fd >= 0 || fd == -1)
            break;
    }
    // Still held after 5 s. A supervisor killed this way cannot run shutdown(), but its Dock dies
    // with it through the death signal set in spawn().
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
    // Comes after the Dock has ended, since a living Dock would connect to the daemon again.
    stopPrefsDaemon();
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
    // Stands when the pid file names a Dock that has ended: reap() leaves the file in place while
    // a restart is pending and removes it only when the Dock stays down.
    std::string dockText = "Dock restarting";
    if (dock == 0)
        dockText = "Dock not running; it stays down until launchctl kickstart (relaunch " +
                   readText(relaunchFile()).substr(0, readText(relaunchFile()).find('\n')) + ")";
    // Asked before alive(), because a stopped process is still alive and would be shown as
    // running.
    if (state == 'T' || state == 't')
        dockText = "Dock " + std::to_string(dock) + " stopped";
    else if (alive(dock))
        dockText = "Dock " + std::to_string(dock) + " running";
    std::cout << "docksim: running for " << home() << " (supervisor " << readPid(pidFile()) << ", "
              << dockText << ")\n";
    // Success means that the supervisor runs, even if its Dock is down; 1 is returned only when
    // there is no supervisor.
    return 0;
}

int view(const Args& a)
{
    const std::string program = besideSelf("docksim-view");
    // execv() takes pointers to non-const char but does not change the strings, so the casts do no
    // harm. The list must end with a null pointer.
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
    // Without arguments begin() is already end(), so stepping over the verb must be left out.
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
