/*
 * Replaces a file's contents with a byte string through POSIX calls, and counts the close as part
 * of the write.
 */
#include "engine/io/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    // Kept before close, which can change errno itself.
    int err = errno;
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) why = std::strerror(err);
    return ok;
}

}  // namespace engine
