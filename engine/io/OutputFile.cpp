#include "engine/io/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Writes and closes; false with errno set when either fails.
bool writeAndClose(int fd, const std::string& bytes) {
    bool ok = OutputFile::writeAll(fd, bytes);
    int err = errno;
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

// A device, a pipe or a link is written as it is: there is no file of ours to replace.
bool writeInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && writeAndClose(fd, bytes);
}

// A temp file beside the target, renamed over it once whole: a failed write leaves the old
// file as it was, or no file at all, never an empty or half-written one.
bool writeBeside(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    ok = writeAndClose(fd, bytes) && ok;
    if (ok && std::rename(temp.data(), path.c_str()) != 0) ok = false;
    if (!ok) {
        const int err = errno;
        ::unlink(temp.data());
        errno = err;
    }
    return ok;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

}  // namespace

bool OutputFile::writeAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked: if it takes 4 of 10, the next call starts at byte
        // 4 with 6 left.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

bool OutputFile::write(const std::string& path, const std::string& bytes, std::string& why) {
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    bool ok = false;
    if (exists && !S_ISREG(st.st_mode)) {
        ok = writeInPlace(path, bytes);
    } else {
        ok = writeBeside(path, bytes, exists ? (st.st_mode & 07777) : newFileMode());
    }
    if (!ok) why = std::strerror(errno);
    return ok;
}

}  // namespace engine
