#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// What the server answers a request with: a status, a content type, and either a body of its
// own or an open file that is streamed from its start a piece at a time.
struct FeedReply {
    int status = 200;
    std::string type = "text/plain";
    std::string body;
    int file = -1;  // owned by whoever holds the reply; -1: the body is the answer
    int64_t fileSize = 0;
};

// One client's connection to the feed server, non-blocking: it reads the request's head, asks
// the handler for the reply, sends it and is done. A client that does not send its head within
// kHeadTime, that stops taking the answer for kStallTime, or that is still there after
// kLifeTime is cut off, so an idle or slow client only ever holds a connection for seconds.
class FeedConnection {
public:
    using Clock = std::chrono::steady_clock;
    using Handler = std::function<FeedReply(const std::string& method, const std::string& target)>;

    static constexpr size_t kMaxHead = 8192;
    static constexpr std::chrono::milliseconds kHeadTime{2000};
    static constexpr std::chrono::milliseconds kStallTime{2000};
    static constexpr std::chrono::milliseconds kLifeTime{10000};

    FeedConnection(int socket, Clock::time_point now);
    ~FeedConnection();
    FeedConnection(const FeedConnection&) = delete;
    FeedConnection& operator=(const FeedConnection&) = delete;

    int socket() const { return socket_; }
    bool readingHead() const { return state_ == State::Head; }
    bool wantsWrite() const { return state_ == State::Sending; }
    Clock::time_point opened() const { return opened_; }
    // When it is cut off unless it moves on first.
    Clock::time_point deadline() const;
    bool finished(Clock::time_point now) const {
        return state_ == State::Done || now >= deadline();
    }

    void onReadable(const Handler& handler, Clock::time_point now);
    void onWritable(Clock::time_point now);
    // Answers at once without reading the request (the server is full) and finishes.
    void refuse(int status, const std::string& why);

private:
    enum class State { Head, Sending, Done };

    void start(FeedReply reply, bool withBody);
    bool refill();

    int socket_;
    State state_ = State::Head;
    Clock::time_point opened_;
    Clock::time_point lastProgress_;
    std::string in_;
    std::string out_;
    size_t sent_ = 0;
    int file_ = -1;
    int64_t fileLeft_ = 0;
};
