/*
 * Splits numbered jobs over forked children and gathers their text answers through one pipe per
 * child. Each child writes its answers framed by job number and length, then ends without
 * returning to the caller. The parent starts all the children first, then drains each pipe to its
 * end and reaps its child, placing answers by job number.
 */
#include "tools/levelbot/ForkPool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// End of file comes only once every copy of the write end is closed, so run closes the parent's
// copy right after each fork.
std::string readAll(int fd) {
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    return text;
}

// Each answer travels as its job number, its length and its bytes.
void serve(int fd, size_t first, size_t jobs, size_t step, const ForkPool::Job& job) {
    // With 3 workers and 8 jobs, child 1 takes jobs 1, 4 and 7.
    for (size_t i = first; i < jobs; i += step) {
        const std::string answer = job(i);
        const std::string head = std::to_string(i) + " " + std::to_string(answer.size()) + "\n";
        if (!writeAll(fd, head + answer)) std::_Exit(1);
    }
}

// The length, not a newline, ends an answer, so answers may hold newlines: "4 5", a newline and
// "hello" put "hello" in answers[4].
void collect(const std::string& text, std::vector<std::string>& answers) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t eol = text.find('\n', at);
        if (eol == std::string::npos) break;
        size_t i = 0, length = 0;
        if (std::sscanf(text.c_str() + at, "%zu %zu", &i, &length) != 2 || i >= answers.size())
            break;
        answers[i] = text.substr(eol + 1, length);
        at = eol + 1 + length;
    }
}

}  // namespace

std::vector<std::string> ForkPool::run(size_t jobs, int32_t workers,
                                       const std::function<Job()>& makeWorker) {
    std::vector<std::string> answers(jobs);
    if (workers <= 1) {
        const Job job = makeWorker();
        for (size_t i = 0; i < jobs; ++i) answers[i] = job(i);
        return answers;
    }
    // Text still buffered at the fork would be copied into the child and printed a second time by
    // its own flush.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<std::pair<pid_t, int>> children;
    for (int32_t w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("vm_levelbot: no pipe for a worker");
        const pid_t pid = ::fork();
        if (pid < 0) throw std::runtime_error("vm_levelbot: could not start a worker");
        if (pid == 0) {
            ::close(fds[0]);
            for (auto& [_, fd] : children) ::close(fd);
            // A child never returns into its parent's code: whatever happens, it ends here.
            int code = 0;
            try {
                serve(fds[1], size_t(w), jobs, size_t(workers), makeWorker());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vm_levelbot: worker %d: %s\n", w, e.what());
                code = 1;
            } catch (...) {
                code = 1;
            }
            ::close(fds[1]);
            std::fflush(stdout);
            std::fflush(stderr);
            // Skips the destructors and exit handlers inherited from the parent, and may not flush
            // the streams, hence the flushes just before.
            std::_Exit(code);
        }
        ::close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    bool failed = false;
    for (auto& [pid, fd] : children) {
        // Reading comes before waiting: a child blocked on a full pipe could not exit. Later
        // children may block in write until their turn.
        collect(readAll(fd), answers);
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The failure is only noted here, so that the remaining children are still drained and
        // reaped before the throw.
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) throw std::runtime_error("vm_levelbot: a worker did not finish its jobs");
    return answers;
}
