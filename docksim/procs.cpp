/*
 * Finds this user's session processes through /proc and hands a command over to the system's own
 * program of the same name. sessionProcesses() narrows the process list by name, state, user and
 * HOME. passToSystem() asks systemTool() for the next matching program on PATH and replaces the
 * current process with it. Nothing is cached, so each call sees the state of that moment.
 */
#include "docksim/procs.h"

#include "docksim/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <pwd.h>
#include <unistd.h>

namespace docksim {

namespace {

// Reads to the end instead of asking for a size, since files in /proc report none. A process that
// has gone gives an empty string, which the callers treat as no match.
std::string readSmall(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[8192];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string realPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

} // namespace

bool sessionProcessName(const std::string& name)
{
    return name == "Dock" || name == "cfprefsd";
}

std::vector<Process> sessionProcesses()
{
    std::vector<Process> found;
    const std::string ours = home();
    if (ours.empty())
        return found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // Skips entries that are not processes, such as "self", where strtol stops before the end
        // of the name.
        if (*end != '\0' || pid <= 0)
            continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        const std::string stat = readSmall(dir + "/stat");
        // The name may itself contain parentheses, hence the first '(' and the last ')'. In "412
        // (cfprefsd) S 1" they are at 4 and 13, so the name is the 8 characters from 5 and the
        // state is at 15.
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size())
            continue;
        Process p;
        p.pid = static_cast<pid_t>(pid);
        p.name = stat.substr(open + 1, close - open - 1);
        p.state = stat[close + 2];
        // Zombies and dead processes are still listed but no longer run. Testing here spares the
        // two further reads for nearly every other process.
        if (!sessionProcessName(p.name) || p.state == 'Z' || p.state == 'X')
            continue;
        const std::string status = readSmall(dir + "/status");
        const auto uidAt = status.find("\nUid:");
        if (uidAt == std::string::npos)
            continue;
        // The offset skips "\nUid:"; strtoul then passes over the tab and stops after the first of
        // the line's numbers, the real user id.
        p.uid = static_cast<uid_t>(std::strtoul(status.c_str() + uidAt + 5, nullptr, 10));
        if (p.uid != ::getuid())
            continue;
        const std::string environ = readSmall(dir + "/environ");
        bool mine = false;
        // Entries are separated by zero bytes. The minimum covers a last entry without one, and if
        // HOME occurs twice the later one decides.
        for (std::size_t at = 0; at < environ.size();) {
            const std::size_t zero = std::min(environ.find('\0', at), environ.size());
            const std::string_view entry(environ.data() + at, zero - at);
            if (entry.starts_with("HOME="))
                mine = withoutTrailingSlashes(std::string(entry.substr(5))) == ours;
            at = zero + 1;
        }
        if (mine)
            found.push_back(p);
    }
    ::closedir(proc);
    // readdir() promises no order, so sorting gives callers a stable one.
    std::sort(found.begin(), found.end(), [](const Process& a, const Process& b) { return a.pid < b.pid; });
    return found;
}

std::string systemTool(const std::string& name)
{
    // The first program of that name on PATH after this one: another tree's stand-in before it
    // on PATH passes on to the next one in turn, never back.
    const std::string self = realPath("/proc/self/exe");
    const char* path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> candidates;
    // An empty entry, as in "/a::/b", is skipped here instead of meaning the current folder.
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = dirs.substr(at, colon - at);
        at = colon + 1;
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            candidates.push_back(candidate);
    }
    // With /a, /b and /c all holding the name and this program being /b's, the search goes on at
    // /c. If this program is not on PATH, it starts at the front.
    const auto selfAt = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const std::string& c) { return realPath(c) == self; });
    for (auto it = selfAt == candidates.end() ? candidates.begin() : selfAt + 1; it != candidates.end(); ++it)
        if (realPath(*it) != self)
            return *it;
    return {};
}

int passToSystem(const std::string& name, char** argv)
{
    const std::string tool = systemTool(name);
    if (tool.empty()) {
        std::cerr << name << ": the system's " << name << " is not installed\n";
        return 1;
    }
    ::execv(tool.c_str(), argv);
    // Reached only when execv() failed, as on success it does not return.
    std::cerr << name << ": cannot run " << tool << ": " << std::strerror(errno) << '\n';
    return 1;
}

std::optional<uid_t> userId(const std::string& user)
{
    // A number is taken as the id itself without checking that such a user exists; other text is
    // looked up in the user database.
    if (!user.empty() && user.find_first_not_of("0123456789") == std::string::npos)
        return static_cast<uid_t>(std::stoul(user));
    const passwd* pw = ::getpwnam(user.c_str());
    return pw ? std::optional<uid_t>(pw->pw_uid) : std::nullopt;
}

} // namespace docksim
