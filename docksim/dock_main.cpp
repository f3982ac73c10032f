// `Dock`: reads com.apple.dock through the preferences daemon once at start (replacing it with the
// factory Dock when it is absent, damaged or lacks `version` = 1), then keeps its state file up to
// date with the running apps until it is killed. Like the real one it gives every tile without a
// `GUID` a new one and holds on to its tiles: when `persistent-apps` or `persistent-others` of the
// domain differ from its own (also when it has just given a tile its GUID) for DOCKSIM_WRITEBACK_MS
// (500 unless set; `off` never), it writes its own back. A stopped Dock (SIGSTOP) does nothing
// meanwhile; one killed before the delay writes nothing.

#include "docksim/dockview.h"
#include "docksim/factory.h"
#include "docksim/paths.h"
#include "docksim/prefs.h"
#include "docksim/tool.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <poll.h>
#include <random>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* tileKeys[] = {"persistent-apps", "persistent-others"};

std::string domainPath()
{
    return preferencesDir() + "/com.apple.dock.plist";
}

std::optional<std::chrono::milliseconds> writeBackDelay()
{
    const char* text = std::getenv("DOCKSIM_WRITEBACK_MS");
    if (!text || !*text)
        return 500ms;
    if (std::strcmp(text, "off") == 0)
        return std::nullopt;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (*end != '\0' || ms < 0) {
        std::cerr << "Dock: DOCKSIM_WRITEBACK_MS must be a number of milliseconds or off; using 500\n";
        return 500ms;
    }
    return std::chrono::milliseconds(ms);
}

// The Dock's own tiles: the tile arrays as it read them (nothing where the domain had none).
struct Tiles {
    std::optional<Value> keys[2];

    static Tiles of(const std::optional<Dict>& domain)
    {
        Tiles t;
        for (int i = 0; i < 2; ++i)
            if (const Value* v = domain ? docksim::find(*domain, tileKeys[i]) : nullptr)
                t.keys[i] = *v;
        return t;
    }

    [[nodiscard]] bool sameAs(const std::optional<Dict>& domain) const
    {
        const Tiles other = of(domain);
        for (int i = 0; i < 2; ++i)
            if (keys[i].has_value() != other.keys[i].has_value() || (keys[i] && !same(*keys[i], *other.keys[i])))
                return false;
        return true;
    }

    void writeInto(std::optional<Dict>& domain) const
    {
        if (!domain)
            domain = Dict{};
        for (int i = 0; i < 2; ++i) {
            if (keys[i])
                set(*domain, tileKeys[i], *keys[i]);
            else
                (void)docksim::erase(*domain, tileKeys[i]);
        }
    }
};

bool hasVersionOne(const std::optional<Dict>& domain)
{
    const Value* version = domain ? find(*domain, "version") : nullptr;
    return version && version->is<std::int64_t>() && version->as<std::int64_t>() == 1;
}

// Tiles are told apart by their GUID, so one without (written by hand or by a tool) gets a number no
// other tile has. Tiles that are no dictionary, and GUIDs of another type, are left as they are.
void giveGuids(Dict& domain)
{
    std::vector<Dict*> missing;
    std::set<std::int64_t> taken;
    for (const char* key : tileKeys) {
        Value* tiles = find(domain, key);
        if (!tiles || !tiles->is<Array>())
            continue;
        for (Value& tile : tiles->as<Array>()) {
            if (!tile.is<Dict>())
                continue;
            const Value* guid = find(tile.as<Dict>(), "GUID");
            if (!guid)
                missing.push_back(&tile.as<Dict>());
            else if (guid->is<std::int64_t>())
                taken.insert(guid->as<std::int64_t>());
        }
    }
    if (missing.empty())
        return;
    std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::int64_t> pick(100000000, 2147483647);
    for (Dict* tile : missing) {
        std::int64_t guid = pick(random);
        while (!taken.insert(guid).second)
            guid = pick(random);
        set(*tile, "GUID", guid);
    }
}

DockInput readDomain()
{
    DockInput input;
    try {
        PrefsClient client;
        bool reset = false;
        // A domain the Dock cannot use (none, a damaged file, no version 1) is replaced by its
        // factory contents, as the real Dock resets itself.
        (void)editDomain(client, domainPath(), [&](std::optional<Dict>& d) {
            reset = !hasVersionOne(d);
            if (reset)
                d = factoryDock(home());
            input.domain = *d;
            return reset;
        });
        input.domainStatus = reset ? "factory" : "ok";
    } catch (const std::exception& e) {
        std::cerr << "Dock: " << e.what() << '\n';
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

// Watches the domain through the daemon and writes the Dock's tiles back once they have been
// changed behind its back for the delay.
class WriteBack {
public:
    WriteBack(Tiles tiles, std::chrono::milliseconds delay)
        : m_tiles(std::move(tiles))
        , m_delay(delay)
    {
    }

    // The watch's descriptor, or -1 while there is none (the daemon has gone; see timeout()).
    [[nodiscard]] int fd() const { return m_watch ? m_watch->fd() : -1; }

    // How long poll() may wait: until the write-back is due or the watch is to be made again.
    [[nodiscard]] int timeout() const
    {
        std::optional<Clock::time_point> at = m_due;
        if (!m_watch && (!at || m_retryAt < *at))
            at = m_retryAt;
        if (!at)
            return -1;
        return static_cast<int>(
            std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(*at - Clock::now()).count() + 1));
    }

    void onReadable()
    {
        if (!m_watch->drainWatch())
            m_watch.reset(); // the daemon ended: a new one is reached on the next round
        check();
    }

    void onTimeout()
    {
        if (!m_watch && Clock::now() >= m_retryAt)
            check();
        if (m_due && Clock::now() >= *m_due)
            writeBack();
    }

    void start() { check(); }

private:
    Tiles m_tiles;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<PrefsClient> m_watch;
    std::optional<Clock::time_point> m_due;
    Clock::time_point m_retryAt;

    // Compares the domain with the Dock's tiles; (re)starts the watch first when there is none.
    void check()
    {
        try {
            if (!m_watch) {
                auto watch = std::make_unique<PrefsClient>();
                watch->watch(domainPath());
                m_watch = std::move(watch);
            }
            PrefsClient client;
            const bool same = m_tiles.sameAs(client.get(domainPath()).dict);
            if (same)
                m_due.reset();
            else if (!m_due)
                m_due = Clock::now() + m_delay;
            if (m_due && m_delay.count() == 0)
                writeBack();
        } catch (const std::exception& e) {
            std::cerr << "Dock: " << e.what() << '\n';
            m_watch.reset();
            m_retryAt = Clock::now() + 200ms;
        }
    }

    void writeBack()
    {
        m_due.reset();
        try {
            PrefsClient client;
            (void)editDomain(client, domainPath(), [&](std::optional<Dict>& d) {
                if (m_tiles.sameAs(d))
                    return false;
                m_tiles.writeInto(d);
                return true;
            });
        } catch (const std::exception& e) {
            std::cerr << "Dock: " << e.what() << '\n';
        }
    }
};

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
    // The new GUIDs reach the domain through the write-back below, like any other difference.
    if (input.domain)
        giveGuids(*input.domain);
    input.running = readRunningApps();
    int revision = 1;
    writeState(input, revision);

    std::optional<WriteBack> writeBack;
    if (const auto delay = writeBackDelay(); delay && input.domain) {
        writeBack.emplace(Tiles::of(input.domain), *delay);
        writeBack->start();
    }

    alignas(inotify_event) char buf[8192];
    for (;;) {
        pollfd fds[2] = {{watching ? watch : -1, POLLIN, 0}, {writeBack ? writeBack->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, writeBack ? writeBack->timeout() : -1);
        if (ready < 0 && errno != EINTR)
            return 1;
        if (writeBack) {
            if (fds[1].revents)
                writeBack->onReadable();
            writeBack->onTimeout();
        }
        if (!(fds[0].revents & POLLIN))
            continue;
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
