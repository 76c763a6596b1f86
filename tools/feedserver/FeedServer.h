#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FeedConnection.h"

// A small HTTP server of a promotion feed and its pictures, from a folder: GET of the feed's
// path (any query) answers FOLDER/reclm/mobilegames.xml with every placeholder replaced by
// the server's own address, so a folder's feed can name its own pictures wherever it runs;
// GET of any other path streams the file under FOLDER, or answers 404. Nothing outside the
// folder is served, and a path that decodes to a NUL or another control byte is refused.
// It listens on loopback only.
//
// One thread serves every connection without blocking on any: idle and slow clients are cut
// off within seconds (FeedConnection), and past kMaxConnections a new client takes the place
// of the oldest one still sending its request, so clients that hold connections open never
// keep a normal request waiting.
class FeedServer {
public:
    static constexpr const char* kPlaceholder = "{{server}}";
    static constexpr const char* kFeedPath = "/reclm/mobilegames.xml";
    static constexpr size_t kMaxConnections = 64;
    // The feed is read whole to fill in its placeholder; a feed is some kilobytes.
    static constexpr size_t kMaxFeedBytes = size_t(1) << 20;

    explicit FeedServer(std::filesystem::path folder);
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    // Binds 127.0.0.1 at the port, or a free one for 0; false (with a message) when it cannot.
    bool bind(int port);
    int port() const { return port_; }
    std::string address() const;

    // Serves until stop() (from another thread): here, or on a thread of its own.
    void listen();
    void start();
    void stop();

private:
    FeedReply serve(const std::string& target) const;
    // An open regular file inside the folder at the request's path, or -1.
    int openInside(const std::string& path, int64_t& size) const;
    void acceptAll(FeedConnection::Clock::time_point now);
    void makeRoom();

    std::filesystem::path folder_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::vector<std::unique_ptr<FeedConnection>> connections_;
    std::thread thread_;
};
