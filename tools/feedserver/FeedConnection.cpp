/*
 * Takes one client from request to answer through the states Head, Sending and Done, which are
 * only ever passed forwards. onReadable gathers the head and hands the request to the handler;
 * start turns the reply into bytes in out_, and onWritable drains them, topping them up from the
 * file. No call waits: each does what the socket allows and returns, and the caller polls again
 * until finished() holds.
 */
#include "FeedConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <vector>

namespace {

// The most of a file held in memory per connection: 100 KiB goes out as 64 and then 36.
constexpr size_t kChunk = 64 * 1024;

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

// "GET /path HTTP/1.1" from the head's first line; false when it is no such line.
bool requestLine(const std::string& head, std::string& method, std::string& target) {
    std::istringstream line(head.substr(0, head.find_first_of("\r\n")));
    std::string version, rest;
    // Exactly three words pass: in "GET /a b HTTP/1.1" the version would be "b" with a word left
    // over.
    return line >> method >> target >> version && !(line >> rest) &&
           version.rfind("HTTP/1.", 0) == 0;
}

}  // namespace

FeedConnection::FeedConnection(int socket, Clock::time_point now)
    : socket_(socket), opened_(now), lastProgress_(now) {}

FeedConnection::~FeedConnection() {
    // Still open when the client is cut off halfway through a file.
    if (file_ >= 0) ::close(file_);
    ::close(socket_);
}

FeedConnection::Clock::time_point FeedConnection::deadline() const {
    // Counted from the opening, so sending the head byte by byte buys no time.
    if (state_ == State::Head) return opened_ + kHeadTime;
    // With the last progress at 9 s the stall limit would be 11 s, but the lifetime ends it at 10
    // s.
    return std::min(lastProgress_ + kStallTime, opened_ + kLifeTime);
}

void FeedConnection::onReadable(const Handler& handler, Clock::time_point now) {
    if (state_ != State::Head) return;
    char buffer[4096];
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        state_ = State::Done;  // gone before asking
        return;
    }
    in_.append(buffer, size_t(n));
    // npos is the largest size_t, so the minimum is whichever blank line was found, or npos if
    // neither was.
    const size_t end = std::min(in_.find("\r\n\r\n"), in_.find("\n\n"));
    if (end == std::string::npos) {
        if (in_.size() > kMaxHead) refuse(431, "the request's head is too long\n");
        return;
    }
    lastProgress_ = now;
    std::string method, target;
    if (!requestLine(in_, method, target)) {
        refuse(400, "not an HTTP request\n");
    } else if (method != "GET" && method != "HEAD") {
        refuse(405, "only GET and HEAD\n");
    } else {
        start(handler(method, target), method == "GET");
    }
}

void FeedConnection::refuse(int status, const std::string& why) {
    FeedReply reply;
    reply.status = status;
    reply.body = why;
    start(std::move(reply), true);
}

void FeedConnection::start(FeedReply reply, bool withBody) {
    // HEAD is told the same length that GET would be, though no body follows.
    const int64_t length = reply.file >= 0 ? reply.fileSize : int64_t(reply.body.size());
    out_ = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
           "\r\nContent-Type: " + reply.type + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: close\r\n\r\n";
    if (withBody) out_ += reply.body;
    sent_ = 0;
    // The descriptor passes from the reply to this object, or is closed below when only the
    // headers are sent.
    if (withBody && reply.file >= 0) {
        file_ = reply.file;
        fileLeft_ = reply.fileSize;
    } else if (reply.file >= 0) {
        ::close(reply.file);
    }
    state_ = State::Sending;
}

// The next piece of the file into the send buffer; false when the file cannot be read.
bool FeedConnection::refill() {
    std::vector<char> chunk(size_t(std::min<int64_t>(int64_t(kChunk), fileLeft_)));
    const ssize_t n = ::read(file_, chunk.data(), chunk.size());
    if (n <= 0) return false;  // shrank or broke under us: the client sees a short answer
    out_.assign(chunk.data(), size_t(n));
    sent_ = 0;
    fileLeft_ -= n;
    return true;
}

void FeedConnection::onWritable(Clock::time_point now) {
    if (state_ != State::Sending) return;
    for (;;) {
        if (sent_ == out_.size()) {
            if (fileLeft_ == 0 || !refill()) {
                state_ = State::Done;
                return;
            }
        }
        // MSG_NOSIGNAL turns a vanished client into an error here instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(socket_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The socket is full; sent_ keeps the place for the next call.
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            state_ = State::Done;  // the client went away
            return;
        }
        sent_ += size_t(n);
        lastProgress_ = now;
    }
}
