#include "engine/net/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "engine/net/Url.h"

namespace engine {
namespace {

// Runs in the grandchild, between fork and exec: only calls that are safe there. When exec
// fails, its errno goes up the pipe; when it succeeds, the pipe just closes.
[[noreturn]] void execOpener(char* const argv[], int report) {
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    ::execvp(argv[0], argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
    _exit(127);
}

// What exec said: 0 once the opener runs, else its errno.
int readExecResult(int fd) {
    int error = 0;
    ssize_t n = 0;
    do {
        n = ::read(fd, &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof error) ? error : 0;
}

// The message names the address, so the player can open it by hand.
bool fail(const std::string& url, const std::string& what) {
    std::cerr << "url: cannot open \"" << url << "\": " << what << ": " << std::strerror(errno)
              << "\n";
    return false;
}

}  // namespace

UrlOpener::UrlOpener(Mode mode, std::string launcher)
    : mode_(mode), launcher_(std::move(launcher)) {}

bool UrlOpener::isAccepted(const std::string& url) {
    const std::string scheme = urlScheme(url);
    const bool known =
        scheme == "http" || scheme == "https" || scheme == "market" || scheme == "itms-apps";
    return known && url.size() > scheme.size() + 1;
}

bool UrlOpener::open(const std::string& url, const std::string& /*window*/) {
    if (!isAccepted(url)) {
        std::cerr << "url: refusing to open \"" << url
                  << "\": only http, https, market and itms-apps addresses are opened\n";
        return false;
    }
    opened_.push_back(url);
    if (opened_.size() > kOpenedKept) opened_.erase(opened_.begin());
    return mode_ == Mode::Record || launch(url);
}

// A double fork: the opener is adopted by init, so it never has to be waited for and leaves
// no zombie; the game waits only for the middle process, which exits at once, and for the
// opener's exec. The address is one argument of its own, never seen by a shell.
bool UrlOpener::launch(const std::string& url) const {
    std::string program = launcher_;
    std::string argument = url;
    const std::array<char*, 3> argv{program.data(), argument.data(), nullptr};

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(url, "cannot start " + launcher_);
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(url, "cannot start " + launcher_);
    }
    if (middle == 0) {
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) execOpener(argv.data(), fds[1]);
        _exit(opener < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    const int execError = readExecResult(fds[0]);
    ::close(fds[0]);
    if (execError != 0) {
        errno = execError;
        return fail(url, "cannot run " + launcher_);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        errno = EAGAIN;
        return fail(url, "cannot start " + launcher_);
    }
    return true;
}

}  // namespace engine
