// `killall`: signals processes by name. The Dock and cfprefsd are found only among the processes
// of the current HOME, as a Mac finds only the user's own; every other name goes to the system's
// killall unchanged.

#include "docksim/procs.h"
#include "docksim/tool.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;

// The untouched argument vector, set by main before runTool because run receives only the parsed
// list while passToSystem takes the raw one.
char** g_argv = nullptr;

// Accepts a number or a name in any case, with or without SIG: "9", "kill" and "SIGKILL" all give
// 9. Nothing is returned for text that is neither.
std::optional<int> signalNumber(std::string text)
{
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        // At most three digits reach stoi, so a long run of digits cannot overflow and throw.
        const int n = std::stoi(text.substr(0, 3));
        return n >= 0 && n < NSIG ? std::optional<int>(n) : std::nullopt;
    }
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.starts_with("SIG"))
        text.erase(0, 3);
    // Covers the numbers 1 to 31; a number without an abbreviation gives null and is skipped.
    for (int s = 1; s < 32; ++s)
        if (const char* name = ::sigabbrev_np(s); name && text == name)
            return s;
    return std::nullopt;
}

// Runs the system's killall with `options` and `names`; its exit code.
int systemKillall(const Args& options, const Args& names)
{
    const std::string tool = systemTool("killall");
    if (tool.empty())
        return fail("killall: the system's killall is not installed");
    // execv takes pointers to non-const char but does not write through them. They borrow from
    // options and names, which outlive the call.
    std::vector<char*> argv{const_cast<char*>("killall")};
    for (const Args* list : {&options, &names})
        for (const std::string& a : *list)
            argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The vector is complete before the fork, so the child has only to exec, or leave with 127 if
    // that fails.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) < 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int run(const Args& args)
{
    Args options;
    Args names;
    int signal = SIGTERM;
    std::string signalName = "TERM";
    bool dryRun = false;
    bool verbose = false;
    bool otherUser = false;
    bool understood = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The first name ends the options, so later words count as names even with a dash. A lone
        // "-" is a name as well.
        if (!names.empty() || a.size() < 2 || a[0] != '-') {
            names.push_back(a);
            continue;
        }
        options.push_back(a);
        if (a == "--")
            continue;
        // Consumes the following word too. One foreign user is enough to set the flag for good; a
        // -u with nothing after it falls through to the signal test and is not understood.
        if (a == "-u" && i + 1 < args.size()) {
            options.push_back(args[++i]);
            otherUser = otherUser || userId(args[i]) != ::getuid();
        } else if (a == "-s") {
            dryRun = true;
        } else if (a == "-v") {
            verbose = true;
        } else if (const auto s = signalNumber(a.substr(1))) {
            signal = *s;
            const char* abbrev = ::sigabbrev_np(*s);
            signalName = abbrev ? abbrev : std::to_string(*s);
        } else {
            understood = false;
        }
    }
    Args ours;
    Args others;
    for (const std::string& n : names)
        (sessionProcessName(n) ? ours : others).push_back(n);
    // Comes before the check on options, so an option unknown here is refused only when a session
    // process is named.
    if (ours.empty())
        return passToSystem("killall", g_argv);
    if (!understood)
        return fail("usage: killall [-sv] [-u user] [-SIGNAL] name ...\n"
                    "(this stand-in takes only these options for Dock and cfprefsd)");

    int matched = 0;
    int code = 0;
    // Session processes belong to the current user, so asking for another user leaves them alone
    // and matched stays 0.
    if (!otherUser) {
        for (const Process& p : sessionProcesses()) {
            bool wanted = false;
            for (const std::string& n : ours)
                wanted = wanted || p.name == n;
            if (!wanted)
                continue;
            // Counted before the signal is sent: a failed kill gives code 1, not the message about
            // no matching processes.
            ++matched;
            if (dryRun || verbose)
                std::cout << "kill -" << signalName << ' ' << p.pid << '\n';
            if (!dryRun && ::kill(p.pid, signal) != 0) {
                std::cerr << "killall: " << p.name << " (" << p.pid << "): " << std::strerror(errno) << '\n';
                code = 1;
            }
        }
    }
    // The larger code wins, so success on one side does not hide a failure on the other.
    if (!others.empty())
        code = std::max(code, systemKillall(options, others));
    if (matched == 0 && others.empty()) {
        std::cout.flush();
        return fail("No matching processes belonging to you were found");
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    g_argv = argv;
    return docksim::runTool("killall", argc, argv, run);
}
