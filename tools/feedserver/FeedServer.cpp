/*
 * Serves the files of one folder over HTTP on the loopback address, with a single thread that
 * polls the listener, a wake-up pipe and every client. bind() has to succeed before start(), which
 * runs the loop in listen(); stop() writes to the pipe and joins. While the thread runs, it alone
 * touches the connections, so they need no lock. Each request ends in serve(), which streams an
 * ordinary file but reads the feed whole, to put the server's own address into it.
 */
#include "FeedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <system_error>

#include "RequestPath.h"

namespace {

using Clock = FeedConnection::Clock;

std::string contentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".xml") return "text/xml";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

// Goes on searching behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Whether `inner` lies in `outer`, both canonical.
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Compares whole path components, so /data/feed2 does not count as inside /data/feed, as it
    // would by a text prefix. A folder lies within itself.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

FeedReply plain(int status, std::string body) {
    FeedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// The whole of a small open file, or false when it is bigger than `limit` or cannot be read.
bool readWhole(int fd, size_t limit, std::string& text) {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        // A file of exactly the limit is still accepted.
        if (n < 0 || text.size() + size_t(n) > limit) return false;
        text.append(buffer, size_t(n));
    }
    return true;
}

int msUntil(Clock::time_point when, Clock::time_point now) {
    // Rounded up, because 0.4 ms cut to 0 would make poll return at once and spin until the
    // deadline. The clamp gives 0 for a deadline already past.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return int(std::clamp<int64_t>(ms, 0, 1000));
}

}  // namespace

FeedServer::FeedServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    // The -1 marks the failure, and bind() then refuses to go on.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

FeedServer::~FeedServer() {
    // The thread must have ended before the connections and descriptors it uses are taken away.
    stop();
    connections_.clear();
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

bool FeedServer::bind(int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only programs on this machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof address;
    if (listener_ < 0 || wake_[0] < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 128) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::cerr << "vm_feedserver: cannot listen on port " << port << ": "
                  << std::system_category().message(errno) << "\n";
        port_ = -1;
        return false;
    }
    // Read back from the socket, so that with port 0 the port chosen by the system is known.
    port_ = ntohs(address.sin_port);
    return true;
}

std::string FeedServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FeedServer::start() {
    // Assigning over a thread that is still joinable ends the program, so a second start needs a
    // stop() first.
    thread_ = std::thread([this] { listen(); });
}

void FeedServer::stop() {
    // The byte is never read, so the pipe stays readable and the wake-up cannot be missed, even if
    // it comes before the loop polls.
    if (wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    }
    // Makes a repeated stop(), such as the destructor's, or one without a start, harmless.
    if (thread_.joinable()) thread_.join();
}

void FeedServer::listen() {
    // The method is ignored here, since the connection itself refuses all but GET and HEAD and
    // leaves out the body for HEAD.
    const auto handler = [this](const std::string&, const std::string& target) {
        return serve(target);
    };
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Done before the poll list is built, because from here on connection i must stay at entry
        // i + 2.
        std::erase_if(connections_, [now](const auto& c) { return c->finished(now); });
        std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int timeout = 1000;
        for (const auto& c : connections_) {
            fds.push_back({c->socket(), short(c->wantsWrite() ? POLLOUT : POLLIN), 0});
            timeout = std::min(timeout, msUntil(c->deadline(), now));
        }
        // After an interruption the events are still the zeros set above, so the round does
        // nothing and the loop starts over.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;  // stop()
        // Taken anew, as the poll may have waited up to a second.
        const Clock::time_point then = Clock::now();
        for (size_t i = 0; i < connections_.size(); ++i) {
            const short events = fds[i + 2].revents;
            // Errors and hang-ups go to both calls, and the one that does not fit the connection's
            // state returns at once.
            if (events & (POLLIN | POLLHUP | POLLERR)) connections_[i]->onReadable(handler, then);
            if (events & (POLLOUT | POLLHUP | POLLERR)) connections_[i]->onWritable(then);
        }
        // Last in the round, because accepting can remove and add connections and would shift them
        // against the poll entries.
        if (fds[0].revents & POLLIN) acceptAll(then);
    }
}

void FeedServer::acceptAll(Clock::time_point now) {
    // Past twice the bound the rest wait in the system's queue for the next round.
    while (connections_.size() < 2 * kMaxConnections) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return;  // no one else waiting, or a client gone before we took it
        if (connections_.size() >= kMaxConnections) makeRoom();
        connections_.push_back(std::make_unique<FeedConnection>(client, now));
        // Still over the bound, so makeRoom() found nobody who was reading a head: the newcomer is
        // told to come back. It stays in the list until that answer is sent.
        if (connections_.size() > kMaxConnections) {
            connections_.back()->refuse(503, "too many connections; try again\n");
        }
    }
}

// The oldest connection still sending its request gives way: it had its chance.
void FeedServer::makeRoom() {
    const auto oldest = std::min_element(connections_.begin(), connections_.end(),
                                         [](const auto& a, const auto& b) {
                                             // Those still reading their head sort before all
                                             // others, and by age among themselves.
                                             if (a->readingHead() != b->readingHead())
                                                 return a->readingHead();
                                             return a->opened() < b->opened();
                                         });
    // If the first in that order is already sending, then all are, and no answer is cut short.
    if (oldest != connections_.end() && (*oldest)->readingHead()) connections_.erase(oldest);
}

FeedReply FeedServer::serve(const std::string& target) const {
    const std::optional<std::string> path = RequestPath::decode(target);
    if (!path) return plain(400, "not a path we serve\n");
    int64_t size = 0;
    const int fd = openInside(*path, size);
    // Missing, outside the folder and not a regular file all get the same answer.
    if (fd < 0) return plain(404, "not here\n");
    FeedReply reply;
    reply.type = contentType(*path);
    if (*path != kFeedPath) {
        // The descriptor now belongs to the reply, and the connection closes it.
        reply.file = fd;
        reply.fileSize = size;
        return reply;
    }
    // Read whole because the replacement changes the length, which has to be known before the
    // headers go out.
    const bool read = readWhole(fd, kMaxFeedBytes, reply.body);
    ::close(fd);
    if (!read) return plain(500, "the feed cannot be read or is over 1 MiB\n");
    replaceAll(reply.body, kPlaceholder, address());
    return reply;
}

int FeedServer::openInside(const std::string& path, int64_t& size) const {
    std::error_code error;
    // Links are resolved in both paths before they are compared, so a link that leads out of the
    // folder is refused.
    const std::filesystem::path root = std::filesystem::canonical(folder_, error);
    if (error) return -1;
    // relative_path() drops a leading slash; joined with an absolute path, root would be discarded
    // altogether.
    const std::filesystem::path file = std::filesystem::weakly_canonical(
        root / std::filesystem::path(path).relative_path(), error);
    if (error || !isWithin(file, root)) return -1;
    // Checked on the open file, so nothing swapped in after the check is served; a pipe or a
    // device is no file of the feed's.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Taken from the open descriptor, so the size belongs to the very file that will be sent.
    size = st.st_size;
    return fd;
}
