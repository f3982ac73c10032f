// `pgrep`: finds processes by name. A pattern for the Dock or cfprefsd finds them only among the
// processes of the current HOME, as a Mac finds only the user's own (`pgrep -x -u "$(id -u)" Dock`);
// every other pattern goes to the system's pgrep unchanged.

#include "docksim/procs.h"
#include "docksim/tool.h"

#include <iostream>
#include <optional>
#include <regex>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;

// The command line as main() received it, kept because run() is given just the parsed arguments
// while passToSystem() takes the original array.
char** g_argv = nullptr;

// Reads the options first but acts on them late: unless the single pattern matches Dock or
// cfprefsd, the system's pgrep gets the whole command line and judges the options itself.
int run(const Args& args)
{
    bool exact = false;
    bool listNames = false;
    bool quiet = false;
    bool newest = false;
    bool oldest = false;
    std::string delimiter = "\n";
    std::vector<std::string> users;
    Args patterns;
    bool understood = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The first argument that is not an option ends the options, so Dock -x counts as two
        // patterns and goes to the system.
        if (!patterns.empty() || a.size() < 2 || a[0] != '-') {
            patterns.push_back(a);
            continue;
        }
        if (a == "-u" || a == "-U" || a == "-d") {
            if (i + 1 >= args.size()) {
                understood = false;
                continue;
            }
            const std::string& value = args[++i];
            if (a == "-d") {
                delimiter = value;
            } else {
                // Splits a list at its commas: 501,502 gives 501, then at is 4 and gives 502, then
                // at is 8, past the size of 7, and the loop ends.
                for (std::size_t at = 0; at <= value.size();) {
                    const std::size_t comma = std::min(value.find(',', at), value.size());
                    users.push_back(value.substr(at, comma - at));
                    at = comma + 1;
                }
            }
            continue;
        }
        for (std::size_t k = 1; k < a.size(); ++k) {
            switch (a[k]) {
            case 'x':
                exact = true;
                break;
            case 'l':
                listNames = true;
                break;
            case 'q':
                quiet = true;
                break;
            case 'n':
                newest = true;
                break;
            case 'o':
                oldest = true;
                break;
            case 'f':
                break; // the stand-ins' command lines are their names
            default:
                // Just noted here, since an unknown option is an error for the Dock and cfprefsd
                // alone.
                understood = false;
            }
        }
    }
    if (patterns.size() != 1)
        return passToSystem("pgrep", g_argv);
    std::optional<std::regex> pattern;
    try {
        pattern.emplace(patterns[0], std::regex::extended);
    } catch (const std::regex_error&) {
        return passToSystem("pgrep", g_argv);
    }
    // With -x the pattern has to cover the whole name, so Do finds Dock without it and nothing
    // with it.
    const auto matches = [&](const std::string& name) {
        return exact ? std::regex_match(name, *pattern) : std::regex_search(name, *pattern);
    };
    if (!matches("Dock") && !matches("cfprefsd"))
        return passToSystem("pgrep", g_argv);
    if (!understood)
        return fail("usage: pgrep [-flnoqx] [-d delim] [-u user] [-U user] pattern\n"
                    "(this stand-in takes only these options for Dock and cfprefsd)");

    std::vector<Process> found;
    for (const Process& p : sessionProcesses()) {
        if (!matches(p.name) || p.pid == ::getpid())
            continue;
        bool userOk = users.empty();
        // The users from -u and -U add up, and matching one of them is enough; with none given,
        // each process passes.
        for (const std::string& u : users)
            userOk = userOk || userId(u) == p.uid;
        if (userOk)
            found.push_back(p);
    }
    // Takes the last entry as the newest and the first as the oldest, so it relies on the order of
    // sessionProcesses(). With both options, -n wins.
    if (!found.empty() && (newest || oldest))
        found = {newest ? found.back() : found.front()};
    // Status 1 tells a script that nothing matched, and -q leaves the status as the sole answer.
    if (found.empty())
        return 1;
    if (!quiet) {
        for (std::size_t i = 0; i < found.size(); ++i) {
            std::cout << found[i].pid;
            if (listNames)
                std::cout << ' ' << found[i].name;
            std::cout << (i + 1 < found.size() ? delimiter : "\n");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    g_argv = argv;
    return docksim::runTool("pgrep", argc, argv, run);
}
