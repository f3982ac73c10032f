/*
 * Works out where files live, from $HOME, a preference domain's name or the running program's own
 * path, and creates folders. The preference and state paths are built on home() as plain text
 * without looking at the disk; makeDirs() is the one function that changes anything there.
 */
#include "docksim/paths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace docksim {

std::string home()
{
    const char* h = std::getenv("HOME");
    if (!h || h[0] != '/')
        return {};
    std::string path = h;
    // The paths built on this add their own slash, so trailing ones go; a HOME of / stays as it
    // is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string preferencesDir()
{
    return home() + "/Library/Preferences";
}

std::optional<std::string> domainFile(const std::string& domain)
{
    if (domain == "-g" || domain == "-globalDomain" || domain == "NSGlobalDomain")
        return preferencesDir() + "/.GlobalPreferences.plist";
    // Absolute paths are handled before the slash check below, which would refuse them.
    if (!domain.empty() && domain.front() == '/') {
        if (domain.size() > 6 && domain.ends_with(".plist"))
            return domain;
        return domain + ".plist";
    }
    // A zero byte would cut the path short in a C call.
    if (domain.empty() || domain == "." || domain == ".." || domain.find('/') != std::string::npos ||
        domain.find('\0') != std::string::npos)
        return std::nullopt;
    return preferencesDir() + "/" + domain + ".plist";
}

std::string docksimDir()
{
    return home() + "/Library/Application Support/docksim";
}

std::string stateFile()
{
    return docksimDir() + "/state.json";
}

std::string runningAppsFile()
{
    return docksimDir() + "/running-apps";
}

std::string besideSelf(const std::string& name)
{
    char buf[4096];
    // readlink() adds no terminator, so the length comes from n. In /opt/bin/Dock, the name pgrep
    // gives /opt/bin/pgrep.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return name;
    const std::string self(buf, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + name;
}

bool makeDirs(const std::string& path)
{
    if (path.empty())
        return false;
    // Grows the path one part at a time: /a/b makes /a, then /a/b. Starting at 1 passes over a
    // leading slash.
    for (std::size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    // EEXIST is accepted above for a plain file too, so the last step confirms that the path is a
    // folder.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace docksim
