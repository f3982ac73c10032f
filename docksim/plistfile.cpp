/*
 * Loads, checks, serializes and saves property-list files. loadPlist() fetches the bytes and
 * parsePlist() takes them through a fixed order of steps: size, nesting, xmlPlistProblem() for
 * XML, the library, then conversion to a Value; problems come back as a status and a message in
 * Loaded. Saving runs from savePlist() through serialize() to writeAtomically(), which replaces
 * the file in one step and returns an empty string on success. Neither side takes a lock, so code
 * that reads, changes and writes has to hold a FolderLock across the whole sequence.
 */
#include "docksim/plistfile.h"

#include "docksim/xmlcheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace docksim {

namespace {

// These eight bytes at the start mark the binary form; parsePlist() treats everything else as XML.
constexpr std::string_view binaryMagic = "bplist00";

// The property-list library parses recursively: deeper nesting than any real preference file
// would only risk its stack, so such files are refused before it sees them.
constexpr int maxNesting = 200;

// Scans the text for tags without parsing it, counting array and dict alone, since these are the
// elements that nest. An opening tag adds one, a closing tag takes one away, and reaching limit
// itself is still accepted.
bool xmlNestingWithin(const std::string& xml, int limit)
{
    int depth = 0;
    for (std::size_t pos = xml.find('<'); pos != std::string::npos; pos = xml.find('<', pos + 1)) {
        const bool closing = pos + 1 < xml.size() && xml[pos + 1] == '/';
        std::size_t name = pos + (closing ? 2 : 1);
        std::size_t end = name;
        while (end < xml.size() &&
               ((xml[end] >= 'a' && xml[end] <= 'z') || (xml[end] >= 'A' && xml[end] <= 'Z')))
            ++end;
        const std::string_view tag(xml.data() + name, end - name);
        if (tag != "array" && tag != "dict")
            continue;
        const std::size_t gt = xml.find('>', end);
        if (closing) {
            // An empty element such as <dict/> opens nothing and leaves the depth as it was.
            --depth;
        } else if (gt == std::string::npos || xml[gt - 1] != '/') {
            if (++depth > limit)
                return false;
        }
    }
    return true;
}

// Walks the object graph of a binary property list without recursion; false when it nests deeper
// than `limit`, refers outside the file or loops.
bool binaryNestingWithin(const std::string& bin, int limit)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bin.data());
    const std::size_t size = bin.size();
    if (size < binaryMagic.size() + 32)
        return false;
    // Reads a big-endian number of 1 to 8 bytes: 01 02 gives 258. Comparing width with size - at,
    // after at is known to be within size, avoids a sum that could wrap round.
    const auto readBE = [&](std::size_t at, std::size_t width, std::uint64_t& out) {
        if (width == 0 || width > 8 || at > size || size - at < width)
            return false;
        out = 0;
        for (std::size_t i = 0; i < width; ++i)
            out = (out << 8) | data[at + i];
        return true;
    };
    // The last 32 bytes describe the file: the width of an offset, the width of an object
    // reference, the number of objects, the root object and the position of the offset table.
    const std::size_t trailer = size - 32;
    const std::size_t offsetSize = data[trailer + 6];
    const std::size_t refSize = data[trailer + 7];
    std::uint64_t objects = 0, top = 0, table = 0;
    if (!readBE(trailer + 8, 8, objects) || !readBE(trailer + 16, 8, top) || !readBE(trailer + 24, 8, table))
        return false;
    // Dividing instead of multiplying objects by offsetSize keeps a huge count from overflowing.
    // It also ties the count to the size of the file, which bounds the vectors allocated below.
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || top >= objects ||
        table >= trailer || objects > (trailer - table) / offsetSize)
        return false;

    // Children of a container object (array, set, dictionary keys and values), or none.
    const auto children = [&](std::uint64_t object, std::vector<std::uint64_t>& out) {
        out.clear();
        std::uint64_t offset = 0;
        if (!readBE(static_cast<std::size_t>(table + object * offsetSize), offsetSize, offset) ||
            offset >= trailer)
            return false;
        // The high half of the marker byte is the type and the low half a count. Types other than
        // the three containers have no children, so they succeed with an empty list.
        const unsigned char marker = data[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        std::uint64_t count = marker & 0x0F;
        std::size_t at = static_cast<std::size_t>(offset) + 1;
        // A count of 15 means that the real one follows as an integer object, whose low half gives
        // the width as a power of two. DF 10 14 is a dictionary with a one-byte count of 20, and
        // so 40 references.
        if (count == 0x0F) {
            if (at >= trailer || (data[at] >> 4) != 0x1)
                return false;
            const std::size_t width = std::size_t{1} << (data[at] & 0x0F);
            if (!readBE(at + 1, width, count))
                return false;
            at += 1 + width;
        }
        const std::uint64_t refs = type == 0xD ? count * 2 : count;
        // The first test bounds count by the file size, so the doubling for a dictionary's keys
        // and values cannot have wrapped round when refs is compared.
        if (count > trailer || refs > (trailer - at) / refSize)
            return false;
        for (std::uint64_t i = 0; i < refs; ++i) {
            std::uint64_t ref = 0;
            if (!readBE(at + static_cast<std::size_t>(i) * refSize, refSize, ref) || ref >= objects)
                return false;
            out.push_back(ref);
        }
        return true;
    };

    // Post-order walk with an explicit stack, working out each object's height and expanded size
    // once: shared objects are copied by the parser, so a few kilobytes could otherwise stand for
    // billions of values. An object met again on the current path is a loop.
    constexpr std::uint64_t maxValues = 10'000'000;
    // An object on the current path, with the index of the child to visit next; it stands in for a
    // recursive call.
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> kids;
        std::size_t next = 0;
    };
    // An object that is finished may be met again, as sharing is allowed, and its stored height
    // and value count are used without walking it a second time.
    enum : std::uint8_t { unseen, onPath, finished };
    std::vector<std::uint8_t> mark(static_cast<std::size_t>(objects), unseen);
    std::vector<int> height(static_cast<std::size_t>(objects), 0);
    std::vector<std::uint64_t> values(static_cast<std::size_t>(objects), 0);
    std::vector<Frame> stack;
    const auto enter = [&](std::uint64_t object) {
        Frame f{object, {}};
        if (!children(object, f.kids))
            return false;
        mark[object] = onPath;
        stack.push_back(std::move(f));
        return true;
    };
    if (!enter(top))
        return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.kids.size()) {
            const std::uint64_t kid = f.kids[f.next++];
            if (mark[kid] == onPath)
                return false;
            // enter() may grow the stack and leave the reference f dangling, so f is not touched
            // again before the next round fetches it anew.
            if (mark[kid] == unseen && !enter(kid))
                return false;
            continue;
        }
        // A scalar has height 1 and an array of scalars 2. The value count adds each child as
        // often as it is referred to: 23 arrays, each naming the next twice, above one string come
        // to 2^24 - 1 = 16777215 and are refused.
        int h = 0;
        std::uint64_t n = 1;
        for (const std::uint64_t kid : f.kids) {
            h = std::max(h, height[kid]);
            // Capping just above the maximum keeps the sum from overflowing and still shows that
            // the maximum was passed.
            n = std::min(maxValues + 1, n + values[kid]);
        }
        height[f.object] = h + 1;
        values[f.object] = n;
        if (height[f.object] > limit || n > maxValues)
            return false;
        mark[f.object] = finished;
        stack.pop_back();
    }
    return true;
}

// Appends until the end of the input. A read broken off by a signal is repeated; on another
// failure errno is left for the caller's message.
bool readAll(int fd, std::string& out)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// write() may take fewer bytes than offered, so the loop goes on from what is done.
bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Loaded parsePlist(const std::string& bytes)
{
    Loaded result;
    if (bytes.empty()) {
        result.status = Loaded::Status::Invalid;
        result.error = "the file is empty";
        return result;
    }
    // The tools' own parsers take at most 4 GiB.
    if (bytes.size() > 0xffffffffu) {
        result.status = Loaded::Status::Invalid;
        result.error = "the file is too large";
        return result;
    }
    const bool binary = bytes.compare(0, binaryMagic.size(), binaryMagic) == 0;
    if (!(binary ? binaryNestingWithin(bytes, maxNesting) : xmlNestingWithin(bytes, maxNesting))) {
        result.status = Loaded::Status::Invalid;
        result.format = binary ? Format::Binary : Format::Xml;
        result.error = binary ? "not a valid binary property list (damaged, looping or nested too deeply)"
                              : "the property list is nested too deeply";
        return result;
    }
    if (!binary) {
        // Runs before the library so that its more precise message is the one reported for XML.
        if (std::optional<std::string> problem = xmlPlistProblem(bytes)) {
            result.status = Loaded::Status::Invalid;
            result.format = Format::Xml;
            result.error = std::move(*problem);
            return result;
        }
    }
    std::unique_ptr<PList::Structure> root;
    if (binary) {
        result.format = Format::Binary;
        root.reset(PList::Structure::FromBin(std::vector<char>(bytes.begin(), bytes.end())));
    } else {
        result.format = Format::Xml;
        root.reset(PList::Structure::FromXml(bytes));
    }
    // A null root means that the library could not use the bytes; otherwise the pointer owns the
    // structure until the Value has been built from it.
    if (!root) {
        result.status = Loaded::Status::Invalid;
        result.error = "not a valid property list (binary or XML, with a dictionary or an array at its root)";
        return result;
    }
    // A conversion that throws becomes an ordinary Invalid result carrying the exception's text.
    try {
        result.root = fromPlist(root->GetPlist());
    } catch (const std::exception& e) {
        result.status = Loaded::Status::Invalid;
        result.error = e.what();
        return result;
    }
    result.status = Loaded::Status::Ok;
    return result;
}

Loaded parseXmlFragment(const std::string& fragment)
{
    // On the fragment's own first line, so that line numbers in messages are the fragment's.
    return parsePlist("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + fragment + "</plist>");
}

// Missing is kept apart from Unreadable because a caller may start afresh when there is no file,
// as PlistBuddy does, but not when an existing one cannot be read. The path - reads standard
// input.
Loaded loadPlist(const std::string& path)
{
    std::string bytes;
    if (path == "-") {
        if (!readAll(STDIN_FILENO, bytes)) {
            Loaded result;
            result.status = Loaded::Status::Unreadable;
            result.error = std::strerror(errno);
            return result;
        }
        return parsePlist(bytes);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Loaded result;
        result.status = errno == ENOENT ? Loaded::Status::Missing : Loaded::Status::Unreadable;
        result.error = std::strerror(errno);
        return result;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer concerns the very file that is
    // read next.
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        // EINVAL serves as a mark for things such as a pipe or device, and is turned into its own
        // message below.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ok = false;
    }
    ok = ok && readAll(fd, bytes);
    // Saved at once, since close() may change errno.
    const int readErrno = errno;
    ::close(fd);
    if (!ok) {
        Loaded result;
        result.status = Loaded::Status::Unreadable;
        result.error = readErrno == EINVAL ? "not a regular file" : std::strerror(readErrno);
        return result;
    }
    return parsePlist(bytes);
}

std::string serialize(const Value& root, Format format)
{
    const std::unique_ptr<PList::Structure> structure = toStructure(root);
    if (format == Format::Xml)
        return structure->ToXml();
    const std::vector<char> bin = structure->ToBin();
    return {bin.begin(), bin.end()};
}

// The folder part as text: a.plist gives ., /a gives / and /x/y gives /x.
std::string parentDir(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string writeAtomically(const std::string& path, const std::string& bytes, unsigned newMode)
{
    const auto slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The new file is made in the target's own folder because rename() works within one file
    // system. mkostemp() writes the unique name over the six X characters, so tmp then holds the
    // real name.
    std::string tmp = parentDir(path) + "/." + base + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot create a file beside ") + path + ": " + std::strerror(errno);

    mode_t mode = 0;
    struct stat st {};
    // mkostemp() creates the file for its owner alone, so the mode is set explicitly. An existing
    // file's permissions are carried over, then newMode applies, then the usual default: with a
    // mask of 022, 0666 becomes 0644.
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else if (newMode != 0) {
        mode = newMode;
    } else {
        // The mask can be read just by setting it, so it is put straight back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string failure;
    // The contents have to be on the disk before the rename; after a crash the name might
    // otherwise lead to an incomplete file. The first call that fails ends the chain, so errno
    // belongs to it.
    if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        failure = std::string("cannot write ") + path + ": " + std::strerror(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = std::string("cannot write ") + path + ": " + std::strerror(errno);
    // Reached with a message already set, the old file stays untouched and the temporary one is
    // removed.
    if (failure.empty() && ::rename(tmp.c_str(), path.c_str()) != 0)
        failure = std::string("cannot replace ") + path + ": " + std::strerror(errno);
    if (!failure.empty()) {
        ::unlink(tmp.c_str());
        return failure;
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(parentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new contents are already in place here, so failing to open or flush the folder is not
    // reported as a failed save.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

std::string savePlist(const std::string& path, const Value& root, Format format, unsigned newMode)
{
    return writeAtomically(path, serialize(root, format), newMode);
}

// Locks the folder instead of the file, because writeAtomically() puts a new file under the name
// and a lock on the old one would no longer guard it. The call waits until the lock is free. A
// second FolderLock on the same folder in the same process would wait for the first.
FolderLock::FolderLock(const std::string& folder)
{
    // Close-on-exec keeps a program started meanwhile from inheriting the descriptor and with it
    // the lock.
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock()
{
    // Closing the descriptor releases the lock; if the folder could not be opened, there is
    // nothing to close.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace docksim
