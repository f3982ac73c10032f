// `launchctl`: the part of launchd's tool that reaches the Dock of this HOME through its
// supervisor (`docksim start`):
//   launchctl kickstart [-k] [-p] gui/<uid>/com.apple.Dock.agent
//       starts the Dock when it is not running, whatever the relaunch profile; -k kills a running
//       one first; -p prints the new pid. Returns once the Dock runs and shows its state.
//   launchctl print gui/<uid>/com.apple.Dock.agent
//       describes the service; "state = running" with its pid, or "state = not running".

#include "docksim/paths.h"
#include "docksim/session.h"
#include "docksim/tool.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* dockService = "com.apple.Dock.agent";
constexpr int noSuchService = 113;

int usage()
{
    return fail("usage: launchctl kickstart [-k] [-p] gui/<uid>/com.apple.Dock.agent\n"
                "       launchctl print gui/<uid>/com.apple.Dock.agent\n"
                "(this stand-in knows only the Dock's service)");
}

// The service of a target "gui/<uid>/<label>": its label when the domain is this user's GUI session.
std::optional<std::string> serviceOf(const std::string& target, std::string& domain)
{
    const std::string prefix = "gui/";
    if (!target.starts_with(prefix))
        return std::nullopt;
    const std::size_t slash = target.find('/', prefix.size());
    if (slash == std::string::npos)
        return std::nullopt;
    domain = target.substr(prefix.size(), slash - prefix.size());
    return target.substr(slash + 1);
}

// Whether the target names the Dock of this session; otherwise prints launchctl's message.
bool isOurDock(const std::string& target)
{
    std::string uid;
    const std::optional<std::string> service = serviceOf(target, uid);
    if (!service) {
        std::cerr << "Unrecognized target specifier.\n";
        return false;
    }
    if (*service != dockService || uid != std::to_string(::getuid()) || home().empty() || !supervisorRuns()) {
        std::cerr << "Could not find service \"" << *service << "\" in domain for user gui: " << uid << '\n';
        return false;
    }
    return true;
}

int kickstart(const Args& a)
{
    bool killFirst = false;
    bool printPid = false;
    std::string target;
    for (const std::string& arg : a) {
        if (arg == "-k")
            killFirst = true;
        else if (arg == "-p")
            printPid = true;
        else if (target.empty() && !arg.starts_with("-"))
            target = arg;
        else
            return usage();
    }
    if (target.empty())
        return usage();
    if (!isOurDock(target))
        return noSuchService;
    const long before = readyDock();
    const long supervisor = readPid(pidFile());
    if (supervisor <= 0 || ::kill(static_cast<pid_t>(supervisor), killFirst ? SIGUSR2 : SIGUSR1) != 0)
        return fail("Could not kickstart service \"" + std::string(dockService) + "\": " + std::strerror(errno));
    for (const auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
        const long now = readyDock();
        if (now != 0 && (!killFirst || now != before)) {
            if (printPid)
                std::cout << "service spawned with pid: " << now << '\n';
            return 0;
        }
    }
    return fail("Could not kickstart service \"" + std::string(dockService) + "\": Operation timed out");
}

int print(const Args& a)
{
    if (a.size() != 1)
        return usage();
    if (!isOurDock(a[0]))
        return noSuchService;
    const long dock = readPid(dockPidFile());
    const bool running = alive(dock);
    std::cout << a[0] << " = {\n"
              << "\tactive count = " << (running ? 1 : 0) << '\n'
              << "\tpath = /System/Library/LaunchAgents/com.apple.Dock.plist\n"
              << "\ttype = LaunchAgent\n"
              << "\tstate = " << (running ? "running" : "not running") << "\n\n"
              << "\tprogram = " << besideSelf("Dock") << '\n';
    if (running)
        std::cout << "\tpid = " << dock << '\n';
    const std::string exit = readText(dockExitFile());
    if (exit.starts_with("signal ")) {
        const int sig = std::atoi(exit.c_str() + 7);
        const char* what = ::sigdescr_np(sig);
        std::cout << "\tlast terminating signal = " << (what ? what : "Signal") << ": " << sig << '\n';
    } else if (exit.starts_with("exit ")) {
        std::cout << "\tlast exit code = " << std::atoi(exit.c_str() + 5) << '\n';
    }
    std::cout << "}\n";
    return 0;
}

int run(const Args& args)
{
    if (args.empty())
        return usage();
    const Args rest(args.begin() + 1, args.end());
    if (args[0] == "kickstart")
        return kickstart(rest);
    if (args[0] == "print")
        return print(rest);
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("launchctl", argc, argv, run);
}
