/*
 * File helpers on plain POSIX calls. writeFileAtomic writes a mkstemp file next to the target,
 * syncs it, renames it over the target and then syncs the folder; the overload without error text
 * calls the full one. readWholeFile reads a file into a string in binary mode, and makeDirs
 * creates each prefix of a path in turn.
 */
#include "fileutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace web {
namespace {

std::string errnoText(const char* step)
{
    // Reads errno when called, so it must come straight after the failing call.
    return std::string(step) + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& data)
{
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // Loops over short writes and retries calls interrupted by a signal.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    // "a.txt" gives ".", "/a" gives "/", and "/x/a" gives "/x".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool writeFileAtomic(const std::string& path, const std::string& data, mode_t mode, std::string& error)
{
    std::string tmp = path + ".XXXXXX";
    // The temporary file sits in the target's folder, so the rename stays within one file system;
    // mkstemp replaces the XXXXXX in tmp itself.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = errnoText("create temporary file");
        return false;
    }
    bool ok = true;
    // mkstemp creates the file with mode 0600, so the wanted mode is set explicitly.
    if (::fchmod(fd, mode) != 0) {
        error = errnoText("chmod");
        ok = false;
    } else if (!writeAll(fd, data)) {
        error = errnoText("write");
        ok = false;
    } else if (::fsync(fd) != 0) {
        error = errnoText("fsync");
        ok = false;
    }
    // A close error is recorded only when no earlier step failed, so error keeps the first cause.
    if (::close(fd) != 0 && ok) {
        error = errnoText("close");
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = errnoText("rename");
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    const int dirFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced does not change the result: the data is already
    // renamed into place.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool writeFileAtomic(const std::string& path, const std::string& data, mode_t mode)
{
    std::string error;
    return writeFileAtomic(path, data, mode, error);
}

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return ss.str();
}

bool makeDirs(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos+1 skips a leading '/', so "/a/b" creates "/a" and then "/a/b" (npos
        // makes substr take the whole path).
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        // EEXIST is accepted even when the existing entry is a file; the final stat reports that
        // case as failure.
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace web
