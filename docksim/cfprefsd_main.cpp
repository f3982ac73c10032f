// `cfprefsd`: the preferences daemon of one HOME. It loads a domain from its file the first time
// someone asks for it and answers from memory from then on; a change reaches the file
// DOCKSIM_PREFS_FLUSH_MS later (1000 unless set; 0 writes at once). A file changed or removed
// behind its back is not seen until it restarts, and is overwritten by the next flush of that
// domain. It ends on SIGTERM (writing what is pending first) and when its HOME is gone.

#include "docksim/paths.h"
#include "docksim/plistfile.h"
#include "docksim/prefs.h"
#include "docksim/tool.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <poll.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A watcher that stops reading (a frozen Dock) is dropped before its backlog grows past this.
constexpr std::size_t maxBacklog = 1 << 20;

// What the daemon holds for one file. An empty dict means that the domain is absent, or that its
// file held no readable dictionary; flushing it in that state removes the file. flushAt has a
// meaning only while dirty is set.
struct Domain {
    std::optional<Dict> dict;
    std::uint64_t generation = 0;
    bool dirty = false;
    Clock::time_point flushAt;
};

// One connection: bytes received but not yet decoded, bytes queued but not yet sent, and the path
// it watches. There is room for one path, so a second WATCH replaces the first.
struct Client {
    std::string in;
    std::string out;
    std::string watching;
};

std::chrono::milliseconds flushDelay()
{
    const char* text = std::getenv("DOCKSIM_PREFS_FLUSH_MS");
    if (!text || !*text)
        return 1000ms;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so "250ms" leaves end at the m and the
    // default applies.
    if (*end != '\0' || ms < 0) {
        std::cerr << "cfprefsd: DOCKSIM_PREFS_FLUSH_MS must be a number of milliseconds; using 1000\n";
        return 1000ms;
    }
    return std::chrono::milliseconds(ms);
}

// Serves its clients from one thread around poll, so a request is handled to its end before the
// next and the maps need no lock. serve reads and decodes, handle changes the domains and queues
// answers, and sendPending is where bytes leave.
class Daemon {
public:
    Daemon(int listenFd, int signalFd)
        : m_listen(listenFd)
        , m_signals(signalFd)
        , m_delay(flushDelay())
        , m_home(home())
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Generations of an earlier daemon never match one of this daemon's.
        m_nextGeneration = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
    }

    int run()
    {
        auto homeCheckAt = Clock::now();
        for (;;) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_signals, POLLIN, 0}};
            // Keeps the descriptors in the order of their poll entries, as m_clients may gain and
            // lose entries before they are served: order[0] belongs to fds[2].
            std::vector<int> order;
            for (const auto& [fd, client] : m_clients) {
                // POLLOUT is asked for only while something is queued; an idle socket is nearly
                // always writable and would make poll return at once, over and over.
                fds.push_back({fd, static_cast<short>(POLLIN | (client.out.empty() ? 0 : POLLOUT)), 0});
                order.push_back(fd);
            }
            auto wake = homeCheckAt + 1s;
            for (const auto& [path, d] : m_domains)
                if (d.dirty && d.flushAt < wake)
                    wake = d.flushAt;
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
            // The cast cuts off fractions of a millisecond, so one is added: with 0.4 ms left poll
            // waits 1 ms instead of spinning with a timeout of 0. A deadline already past gives 0,
            // never a negative timeout, which would wait forever.
            const int timeout = static_cast<int>(std::max<long>(0, wait.count() + 1));
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                return 1;
            // Checked before the clients: requests that arrive in the same round as the signal are
            // not served, and pending domains are written whether due or not.
            if (fds[1].revents & POLLIN) {
                flushDue(true);
                return 0;
            }
            if (fds[0].revents & POLLIN)
                accept();
            // Clients accepted just now have no entry in fds and wait for the next round. As
            // accepting comes before any drop of this round, a descriptor number freed here cannot
            // yet belong to a new client.
            for (std::size_t i = 0; i < order.size(); ++i)
                if (fds[i + 2].revents)
                    serve(order[i], fds[i + 2].revents);
            flushDue(false);
            if (Clock::now() >= homeCheckAt + 1s) {
                homeCheckAt = Clock::now();
                struct stat st {};
                if (::stat(m_home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                    return 0;
            }
        }
    }

private:
    int m_listen;
    int m_signals;
    std::chrono::milliseconds m_delay;
    std::string m_home;
    // The constructor replaces this with the start time in nanoseconds. Counting must stay clear
    // of 0, which in a PUT means "no check".
    std::uint64_t m_nextGeneration = 1;
    std::map<std::string, Domain> m_domains;
    std::map<int, Client> m_clients;

    void accept()
    {
        // The listening socket is non-blocking, so the loop takes every waiting connection and
        // ends when accept4 has none left.
        for (;;) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            m_clients[fd] = Client{};
        }
    }

    void drop(int fd)
    {
        ::close(fd);
        // Ends the life of the Client, so a reference to it held by a caller must not be used
        // after drop returns.
        m_clients.erase(fd);
    }

    void serve(int fd, short events)
    {
        Client& c = m_clients[fd];
        if (events & POLLIN) {
            char buf[65536];
            for (;;) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n > 0) {
                    c.in.append(buf, static_cast<std::size_t>(n));
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                // End of stream drops the client before its buffered requests are decoded, so a
                // client has to wait for its answer before it closes.
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    drop(fd);
                    return;
                }
                break;
            }
            try {
                // One read can bring several requests; they are handled in order until decodeFrame
                // yields no further frame. A malformed one throws and costs the client its
                // connection.
                while (std::optional<Frame> frame = decodeFrame(c.in, true))
                    handle(fd, *frame);
            } catch (const std::exception& e) {
                std::cerr << "cfprefsd: " << e.what() << '\n';
                drop(fd);
                return;
            }
        } else if (events & (POLLHUP | POLLERR)) {
            drop(fd);
            return;
        }
        if (m_clients.count(fd))
            sendPending(fd);
    }

    void sendPending(int fd)
    {
        Client& c = m_clients[fd];
        while (!c.out.empty()) {
            const ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                c.out.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A full socket buffer is normal and leaves the rest for a later POLLOUT. Any other
            // failure, or a full buffer with more than maxBacklog still unsent, ends the
            // connection.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && c.out.size() <= maxBacklog)
                return;
            drop(fd);
            return;
        }
    }

    void reply(int fd, const std::string& status, std::uint64_t generation, const std::string& body = {})
    {
        encodeFrame(m_clients[fd].out, {status, generation, {}, body}, false);
    }

    Domain& domain(const std::string& path)
    {
        const auto it = m_domains.find(path);
        if (it != m_domains.end())
            return it->second;
        // The entry is made even when loading fails, so an absent domain is remembered as absent
        // and its file is not looked at again. References into a std::map survive later
        // insertions, so the returned one stays valid.
        Domain& d = m_domains[path];
        Loaded loaded = loadPlist(path);
        // A file that cannot be read as a dictionary is as good as none.
        if (loaded.ok() && loaded.root.is<Dict>())
            d.dict = std::move(loaded.root.as<Dict>());
        d.generation = m_nextGeneration++;
        return d;
    }

    void handle(int fd, const Frame& frame)
    {
        // Comes before domain(), which would otherwise load the file at whatever path a client
        // names and keep an entry for it.
        if (!cachedDomain(frame.path)) {
            reply(fd, "error", 0, "cfprefsd: " + frame.path + " is not a domain of " + m_home);
            return;
        }
        Domain& d = domain(frame.path);
        if (frame.verb == "GET") {
            if (d.dict)
                reply(fd, "present", d.generation, serialize(*d.dict, Format::Binary));
            else
                reply(fd, "absent", d.generation);
        } else if (frame.verb == "WATCH") {
            m_clients[fd].watching = frame.path;
            reply(fd, "done", d.generation);
        } else if (frame.verb == "PUT") {
            // Guards a read-change-write by a client: one that read generation 7 while the domain
            // is now at 8 gets a conflict carrying 8, and nothing changes. Generation 0 writes
            // unconditionally.
            if (frame.generation != 0 && frame.generation != d.generation) {
                reply(fd, "conflict", d.generation);
                return;
            }
            // Stays empty for an empty body, which removes the domain. The body is parsed in full
            // before d changes, so a bad one leaves the domain as it was.
            std::optional<Dict> next;
            if (!frame.body.empty()) {
                Loaded loaded = parsePlist(frame.body);
                if (!loaded.ok() || !loaded.root.is<Dict>()) {
                    reply(fd, "error", d.generation, "cfprefsd: a new domain must be a dictionary");
                    return;
                }
                next = std::move(loaded.root.as<Dict>());
            }
            d.dict = std::move(next);
            d.generation = m_nextGeneration++;
            d.dirty = true;
            // Every PUT moves the deadline: with a delay of 1000 ms, changes at 0 and 600 ms lead
            // to a single write at 1600 ms.
            d.flushAt = Clock::now() + m_delay;
            if (m_delay.count() == 0)
                flush(frame.path, d);
            reply(fd, "done", d.generation);
            // Notices are only queued here and go out once poll finds those sockets writable. The
            // sender is skipped because its reply already carries the new generation.
            for (auto& [other, client] : m_clients)
                if (client.watching == frame.path && other != fd)
                    encodeFrame(client.out, {"changed", d.generation, {}, {}}, false);
        } else {
            reply(fd, "error", d.generation, "cfprefsd: unknown request " + frame.verb);
        }
    }

    void flush(const std::string& path, Domain& d)
    {
        // Cleared before the attempt, so a write that fails is reported once and not tried again
        // until the next PUT.
        d.dirty = false;
        if (!d.dict) {
            if (::unlink(path.c_str()) != 0 && errno != ENOENT)
                std::cerr << "cfprefsd: cannot remove " << path << ": " << std::strerror(errno) << '\n';
            return;
        }
        // Keeps makeDirs below from bringing a removed HOME back.
        struct stat st {};
        if (::stat(m_home.c_str(), &st) != 0)
            return;
        if (!makeDirs(parentDir(path))) {
            std::cerr << "cfprefsd: cannot create " << parentDir(path) << ": " << std::strerror(errno) << '\n';
            return;
        }
        const std::string failure = savePlist(path, *d.dict, Format::Binary, 0600);
        if (!failure.empty())
            std::cerr << "cfprefsd: " << failure << '\n';
    }

    void flushDue(bool all)
    {
        const auto now = Clock::now();
        for (auto& [path, d] : m_domains)
            if (d.dirty && (all || d.flushAt <= now))
                flush(path, d);
    }
};

int run(const Args& args)
{
    if (!args.empty())
        return fail("usage: cfprefsd (started by the tools when none runs)");
    if (home().empty())
        return fail("cfprefsd: HOME is not set to an absolute path");
    if (!makeDirs(docksimDir()))
        return fail("cfprefsd: cannot create " + docksimDir() + ": " + std::strerror(errno));
    // The descriptor stays open for the life of the process, and the kernel frees the lock however
    // the process ends. Holding it also means that a socket file found below is a leftover and may
    // be removed.
    const int lock = ::open(prefsLockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Another daemon of this HOME runs: it serves everyone.
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return 0;

    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, s);
    // Blocked signals wait for the signalfd, where poll sees them; unblocked, SIGTERM would kill
    // the process before it wrote its pending domains.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    const int signals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    std::signal(SIGPIPE, SIG_IGN);

    const int dir = ::open(docksimDir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (dir < 0 || fd < 0 || signals < 0)
        return fail(std::string("cfprefsd: ") + std::strerror(errno));
    ::unlinkat(dir, "cfprefsd.socket", 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path holds only 108 bytes on Linux, which a long HOME could exceed. Going through the
    // open folder keeps the path short: with dir = 5 it has 31 characters.
    const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/cfprefsd.socket";
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0)
        return fail("cfprefsd: cannot listen at " + prefsSocketFile() + ": " + std::strerror(errno));
    (void)writeAtomically(prefsPidFile(), std::to_string(::getpid()) + "\n");
    // The socket and pid files are removed after this while the lock is still held, so they cannot
    // be those of a successor.
    const int code = Daemon(fd, signals).run();
    ::unlinkat(dir, "cfprefsd.socket", 0);
    ::unlink(prefsPidFile().c_str());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("cfprefsd", argc, argv, run);
}
