/*
 * Opens a path, examines the descriptor it got and passes it on only for a regular file; both
 * public calls start with that step. One then closes it and returns just the reason, the other
 * reads it in chunks up to a byte limit. Whoever receives the descriptor closes it.
 */
#include "engine/io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Reads errno, so it has to run before ::close(), which may change it.
std::string systemSays(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Opens without blocking (a pipe would wait for a writer) and checks what was opened.
int openRegular(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = systemSays("cannot be opened");
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = systemSays("cannot be examined");
    } else if (S_ISDIR(st.st_mode)) {
        why = "is a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::string InputFile::whyNotRegular(const std::string& path) {
    std::string why;
    const int fd = openRegular(path, why);
    if (fd >= 0) ::close(fd);
    return why;
}

bool InputFile::read(const std::string& path, size_t limit, std::string& text, std::string& why) {
    const int fd = openRegular(path, why);
    if (fd < 0) return false;
    // Cleared only once the file is open: a refused path leaves the caller's text as it was.
    text.clear();
    std::vector<char> buffer(64 * 1024);
    // One byte past the limit tells a file over it from one just at it.
    while (text.size() <= limit) {
        // With a limit of 10 and 8 bytes held, this asks for at most 3, so text stops growing at
        // 11.
        const ssize_t n =
            ::read(fd, buffer.data(), std::min(buffer.size(), limit + 1 - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = systemSays("cannot be read");
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer.data(), size_t(n));
    }
    ::close(fd);
    if (text.size() > limit) {
        why = "is over " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

}  // namespace engine
