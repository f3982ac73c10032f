// `Dock`: reads com.apple.dock once at start (writing the factory Dock when the domain is absent),
// then keeps its state file up to date with the running apps until it is killed.

#include "docksim/dockview.h"
#include "docksim/factory.h"
#include "docksim/paths.h"
#include "docksim/plistfile.h"
#include "docksim/tool.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;

DockInput readDomain()
{
    DockInput input;
    const std::string folder = preferencesDir();
    const std::string file = folder + "/com.apple.dock.plist";
    if (!makeDirs(folder)) {
        std::cerr << "Dock: cannot create " << folder << ": " << std::strerror(errno) << '\n';
        input.domainStatus = "unreadable";
        return input;
    }
    FolderLock lock(folder);
    Loaded loaded = loadPlist(file);
    if (loaded.status == Loaded::Status::Missing) {
        Dict factory = factoryDock(home());
        const std::string failure = savePlist(file, factory, Format::Binary, 0600);
        if (!failure.empty())
            std::cerr << "Dock: " << failure << '\n';
        input.domain = std::move(factory);
        input.domainStatus = "factory";
    } else if (loaded.ok() && loaded.root.is<Dict>()) {
        input.domain = std::move(loaded.root.as<Dict>());
        input.domainStatus = "ok";
    } else {
        // A damaged file is left exactly as it is; the Dock shows its own defaults meanwhile.
        std::cerr << "Dock: "
                  << (loaded.ok() ? file + " does not hold a dictionary" : loadFailure(file, loaded)) << '\n';
        input.domainStatus = "unreadable";
    }
    return input;
}

std::vector<std::string> readRunningApps()
{
    std::string text;
    const int fd = ::open(runningAppsFile().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return parseRunningApps(text);
}

void writeState(const DockInput& input, int revision)
{
    const std::string text = dockState(input, static_cast<long>(::getpid()), revision).dump(2) + "\n";
    const std::string failure = writeAtomically(stateFile(), text);
    if (!failure.empty())
        std::cerr << "Dock: " << failure << '\n';
}

int run(const Args& args)
{
    if (!args.empty())
        return fail("usage: Dock (started by `docksim start`)");
    if (home().empty())
        return fail("Dock: HOME is not set to an absolute path");
    if (!makeDirs(docksimDir()))
        return fail("Dock: cannot create " + docksimDir() + ": " + std::strerror(errno));

    // Watching starts before the first read, so a change of the running apps made while this Dock
    // starts is never missed. Its preferences are read again only by a new Dock.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    const bool watching =
        watch >= 0 && ::inotify_add_watch(watch, docksimDir().c_str(),
                                          IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE |
                                              IN_MOVED_FROM | IN_DELETE_SELF) >= 0;
    DockInput input = readDomain();
    input.running = readRunningApps();
    int revision = 1;
    writeState(input, revision);
    if (!watching) {
        for (;;)
            ::pause();
    }
    alignas(inotify_event) char buf[8192];
    for (;;) {
        const ssize_t n = ::read(watch, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        bool changed = false;
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            if (ev->mask & (IN_DELETE_SELF | IN_IGNORED))
                return 0;
            if (ev->len > 0 && std::strcmp(ev->name, "running-apps") == 0)
                changed = true;
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
        if (changed) {
            std::vector<std::string> running = readRunningApps();
            if (running != input.running) {
                input.running = std::move(running);
                writeState(input, ++revision);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("Dock", argc, argv, run);
}
