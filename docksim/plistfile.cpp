#include "docksim/plistfile.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace docksim {

namespace {

constexpr std::string_view binaryMagic = "bplist00";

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
    std::unique_ptr<PList::Structure> root;
    if (bytes.compare(0, binaryMagic.size(), binaryMagic) == 0) {
        result.format = Format::Binary;
        root.reset(PList::Structure::FromBin(std::vector<char>(bytes.begin(), bytes.end())));
    } else {
        result.format = Format::Xml;
        root.reset(PList::Structure::FromXml(bytes));
    }
    if (!root) {
        result.status = Loaded::Status::Invalid;
        result.error = "not a valid property list (binary or XML, with a dictionary or an array at its root)";
        return result;
    }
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
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ok = false;
    }
    ok = ok && readAll(fd, bytes);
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
    std::string tmp = parentDir(path) + "/." + base + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot create a file beside ") + path + ": " + std::strerror(errno);

    mode_t mode = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else if (newMode != 0) {
        mode = newMode;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string failure;
    if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        failure = std::string("cannot write ") + path + ": " + std::strerror(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = std::string("cannot write ") + path + ": " + std::strerror(errno);
    if (failure.empty() && ::rename(tmp.c_str(), path.c_str()) != 0)
        failure = std::string("cannot replace ") + path + ": " + std::strerror(errno);
    if (!failure.empty()) {
        ::unlink(tmp.c_str());
        return failure;
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(parentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

FolderLock::FolderLock(const std::string& folder)
{
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace docksim
