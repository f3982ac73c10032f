#pragma once

#include "docksim/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace docksim {

// The preferences daemon of this HOME (`cfprefsd`): the tools and the Dock read and change the
// domains under ~/Library/Preferences only through it. It reads a domain's file once and then
// answers from memory; it writes a change to the file some time later (DOCKSIM_PREFS_FLUSH_MS).
//
// Each request is one line "VERB GENERATION PATHLENGTH BODYLENGTH" followed by the path and the body;
// each reply one line "STATUS GENERATION BODYLENGTH" followed by the body. Bodies are binary
// property lists. A domain's generation changes with every change of it, so a writer can ask for
// its change to land only on the domain it read (a change of someone else in between is refused
// and read again) without a lock that a stopped process could hold forever.

// Where the daemon listens, and its lock and pid files.
[[nodiscard]] std::string prefsSocketFile();
[[nodiscard]] std::string prefsLockFile();
[[nodiscard]] std::string prefsPidFile();

// Whether a domain file is one the daemon keeps: the files of ~/Library/Preferences itself.
[[nodiscard]] bool cachedDomain(const std::string& file);

// One frame of the protocol.
struct Frame {
    std::string verb; // GET, PUT, WATCH; present, absent, done, conflict, changed, error
    std::uint64_t generation = 0;
    std::string path;
    std::string body;
};
// Appends the frame's bytes; a reply has no path.
void encodeFrame(std::string& out, const Frame& frame, bool withPath);
// Takes one whole frame off the front of `buffer`; nothing while it is incomplete. Throws on
// bytes that are no frame.
[[nodiscard]] std::optional<Frame> decodeFrame(std::string& buffer, bool withPath);

// A domain as the daemon holds it.
struct DomainCopy {
    std::optional<Dict> dict; // nothing: absent, or its file is damaged
    std::uint64_t generation = 0;
};

class PrefsClient {
public:
    // Connects to this HOME's daemon, starting one (as launchd would) when none listens.
    // Throws std::runtime_error when that fails.
    PrefsClient();
    ~PrefsClient();
    PrefsClient(const PrefsClient&) = delete;
    PrefsClient& operator=(const PrefsClient&) = delete;

    DomainCopy get(const std::string& file);
    // Replaces the domain (nothing removes it) when it is still at `generation` (0: whatever it
    // is now); false when it changed meanwhile.
    bool put(const std::string& file, const std::optional<Dict>& dict, std::uint64_t generation);

    // Turns this connection into a watch of one domain: from now on the socket becomes readable
    // whenever the domain changes, with frames that drainWatch() reads.
    void watch(const std::string& file);
    // Reads what has arrived on a watch; false when the daemon has gone.
    bool drainWatch();
    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_in;

    Frame request(const Frame& frame);
};

// Reads the domain, lets `edit` change it (return false to change nothing) and writes it back,
// again when someone else changed it in between. Returns what `edit` returned last.
bool editDomain(PrefsClient& client, const std::string& file, const std::function<bool(std::optional<Dict>&)>& edit);

} // namespace docksim
