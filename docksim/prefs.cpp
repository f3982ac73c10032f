/*
 * Talks to the preferences daemon over a Unix socket and builds safe read-change-write edits on
 * top of that. The PrefsClient constructor connects, starting a daemon if none answers. get, put
 * and watch all go through request(), which sends one frame and then collects bytes in m_in until
 * decodeFrame() can take a reply off its front. Replies do not say which request they answer, so
 * requests run strictly one after another, and a connection used for watch() should serve nothing
 * else: a change frame would be taken for a reply.
 */
#include "docksim/prefs.h"

#include "docksim/paths.h"
#include "docksim/plistfile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace docksim {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto connectTimeout = 5s;
constexpr int replyTimeoutMs = 15000;

std::uint64_t number(const std::string& text)
{
    // The digit check is needed because stoull by itself accepts leading blanks, a sign and
    // trailing text, so "12x" would pass as 12. Twenty digits is the length of the largest 64-bit
    // value.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("the preferences daemon sent something that is no frame");
    return std::stoull(text);
}

// The address of the socket, named through a descriptor of its folder: a HOME's path can be
// longer than a socket address holds.
struct Address {
    // Must stay open until connect() has returned, since the socket's path leads through this
    // descriptor. Each Address therefore has to outlive the call that uses it.
    int dirFd = -1;
    sockaddr_un addr{};
    ~Address()
    {
        if (dirFd >= 0)
            ::close(dirFd);
    }
};

bool address(Address& a)
{
    // O_PATH is enough, as the descriptor only serves to name the folder and is never read.
    a.dirFd = ::open(docksimDir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (a.dirFd < 0)
        return false;
    a.addr.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(a.dirFd) + "/cfprefsd.socket";
    // The path stays short however long HOME is: with descriptor 7 it is
    // "/proc/self/fd/7/cfprefsd.socket", 31 characters. The address starts zeroed and its last
    // byte is not written, so the text is always terminated.
    std::strncpy(a.addr.sun_path, path.c_str(), sizeof a.addr.sun_path - 1);
    return true;
}

// Returns a connected descriptor the caller must close, or -1 for whatever failure, so the
// constructor can simply try again.
int tryConnect()
{
    Address a;
    if (!address(a))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), sizeof a.addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Starts a daemon detached from the caller: its own session, no descriptor of the caller's.
void startDaemon()
{
    // Both strings are built before the fork: in the child of a process with several threads, only
    // async-signal-safe calls are allowed, and allocating memory is not one.
    const std::string program = besideSelf("cfprefsd");
    const std::string log = docksimDir() + "/cfprefsd.log";
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::setsid();
        // The second fork lets the middle process exit at once, so the daemon is not the caller's
        // child to reap. Not being a session leader, it cannot pick up a controlling terminal
        // either.
        if (::fork() != 0)
            ::_exit(0);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out >= 0 ? out : in, STDOUT_FILENO);
        ::dup2(out >= 0 ? out : in, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::chdir("/");
        ::execl(program.c_str(), "cfprefsd", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Reaps the middle process only, so the wait is short. Whether the daemon came up is learned
    // later, by connecting.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void sendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(std::string("the preferences daemon went away: ") + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

// Reads what is there; false at the end of the stream.
bool receiveSome(int fd, std::string& into)
{
    char buf[65536];
    for (;;) {
        // Never blocks: it empties the socket and returns true once nothing is waiting. Errors
        // other than an interruption count as the end of the stream.
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

} // namespace

std::string prefsSocketFile()
{
    return docksimDir() + "/cfprefsd.socket";
}

std::string prefsLockFile()
{
    return docksimDir() + "/cfprefsd.lock";
}

std::string prefsPidFile()
{
    return docksimDir() + "/cfprefsd.pid";
}

bool cachedDomain(const std::string& file)
{
    return !home().empty() && parentDir(file) == preferencesDir();
}

// A GET of "/h/a.plist" becomes "GET 0 10 0", a newline and the path. The lengths count bytes, so
// path and body may hold spaces or newlines.
void encodeFrame(std::string& out, const Frame& frame, bool withPath)
{
    out += frame.verb + ' ' + std::to_string(frame.generation) + ' ';
    if (withPath)
        out += std::to_string(frame.path.size()) + ' ';
    out += std::to_string(frame.body.size()) + '\n';
    if (withPath)
        out += frame.path;
    out += frame.body;
}

// Leaves the buffer untouched until a frame is whole, so the caller can append more and ask again.
// From "done 7 0\nab" it takes the first 9 bytes and leaves "ab" for the next frame.
std::optional<Frame> decodeFrame(std::string& buffer, bool withPath)
{
    const std::size_t eol = buffer.find('\n');
    if (eol == std::string::npos) {
        // Stops a peer that never sends a newline from growing the buffer without end.
        if (buffer.size() > 256)
            throw std::runtime_error("a frame header is too long");
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = buffer.find(' ', start);
        // A space beyond the newline belongs to the path or body, so it ends the header just as
        // finding none does.
        if (space == std::string::npos || space > eol) {
            parts.push_back(buffer.substr(start, eol - start));
            break;
        }
        parts.push_back(buffer.substr(start, space - start));
        start = space + 1;
    }
    if (parts.size() != (withPath ? 4u : 3u))
        throw std::runtime_error("a frame header has the wrong number of fields");
    Frame frame;
    frame.verb = parts[0];
    frame.generation = number(parts[1]);
    const std::uint64_t pathLength = withPath ? number(parts[2]) : 0;
    const std::uint64_t bodyLength = number(parts.back());
    // Checked before the two lengths are added below, so that the sum cannot wrap around and make
    // an incomplete frame look whole.
    if (pathLength > 65536 || bodyLength > 0xffffffffu)
        throw std::runtime_error("a frame is too large");
    if (buffer.size() - eol - 1 < pathLength + bodyLength)
        return std::nullopt;
    frame.path = buffer.substr(eol + 1, pathLength);
    frame.body = buffer.substr(eol + 1 + pathLength, bodyLength);
    buffer.erase(0, eol + 1 + pathLength + bodyLength);
    return frame;
}

PrefsClient::PrefsClient()
{
    if (home().empty())
        throw std::runtime_error("HOME is not set to an absolute path");
    // The folder has to exist first: tryConnect() opens it and the daemon's log goes into it. Each
    // throw here happens while m_fd is still -1, so no descriptor leaks although the destructor
    // will not run.
    if (!makeDirs(docksimDir()))
        throw std::runtime_error("cannot create " + docksimDir() + ": " + std::strerror(errno));
    m_fd = tryConnect();
    if (m_fd >= 0)
        return;
    startDaemon();
    // A new daemon needs a moment before it listens, so connecting is retried every 5 ms for up to
    // 5 s. A failed start ends in the same error.
    for (const auto until = Clock::now() + connectTimeout; m_fd < 0 && Clock::now() < until;) {
        std::this_thread::sleep_for(5ms);
        m_fd = tryConnect();
    }
    if (m_fd < 0)
        throw std::runtime_error("cannot reach the preferences daemon (cfprefsd) of " + home());
}

PrefsClient::~PrefsClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Frame PrefsClient::request(const Frame& frame)
{
    std::string bytes;
    encodeFrame(bytes, frame, true);
    sendAll(m_fd, bytes);
    for (;;) {
        // Decoding comes before waiting, because poll() reports only what is still in the socket,
        // not bytes already in m_in.
        if (std::optional<Frame> reply = decodeFrame(m_in, false)) {
            if (reply->verb == "error")
                throw std::runtime_error(reply->body);
            return std::move(*reply);
        }
        pollfd p{m_fd, POLLIN, 0};
        // The limit applies to each wait, not to the whole request, so a long reply that keeps
        // arriving is not cut off.
        const int ready = ::poll(&p, 1, replyTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            throw std::runtime_error("the preferences daemon does not answer");
        if (!receiveSome(m_fd, m_in))
            throw std::runtime_error("the preferences daemon went away");
    }
}

DomainCopy PrefsClient::get(const std::string& file)
{
    const Frame reply = request({"GET", 0, file, {}});
    DomainCopy copy;
    // Kept for an absent domain too, so that creating it can also be refused if someone else was
    // faster.
    copy.generation = reply.generation;
    if (reply.verb == "present") {
        Loaded loaded = parsePlist(reply.body);
        if (!loaded.ok() || !loaded.root.is<Dict>())
            throw std::runtime_error("the preferences daemon sent a damaged domain");
        copy.dict = std::move(loaded.root.as<Dict>());
    }
    return copy;
}

bool PrefsClient::put(const std::string& file, const std::optional<Dict>& dict, std::uint64_t generation)
{
    // No dictionary sends an empty body, which differs from an empty dictionary: that still
    // serializes to some bytes.
    const Frame reply = request({"PUT", generation, file, dict ? serialize(*dict, Format::Binary) : std::string()});
    // An "error" reply has already thrown in request(), so false stands for a refused change.
    return reply.verb == "done";
}

void PrefsClient::watch(const std::string& file)
{
    (void)request({"WATCH", 0, file, {}});
}

bool PrefsClient::drainWatch()
{
    const bool open = receiveSome(m_fd, m_in);
    // The frames' contents are dropped; they only tell that something changed, and the caller must
    // fetch the domain again. A partly received frame stays in m_in for the next call.
    while (decodeFrame(m_in, false)) {
    }
    return open;
}

bool editDomain(PrefsClient& client, const std::string& file, const std::function<bool(std::optional<Dict>&)>& edit)
{
    // `edit` may run several times, each time on a fresh copy, so it must not build on what an
    // earlier run left behind. If two writers both read generation 4, the first put lands and the
    // second is refused, reads the new state and edits again.
    for (;;) {
        DomainCopy copy = client.get(file);
        if (!edit(copy.dict))
            return false;
        // Generation 0 would mean "whatever it is": a domain always has one above it.
        if (client.put(file, copy.dict, copy.generation == 0 ? 1 : copy.generation))
            return true;
    }
}

} // namespace docksim
