#pragma once
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

// A small HTTP server of a promotion feed and its pictures, from a folder: GET of the feed's
// path (any query) answers FOLDER/reclm/mobilegames.xml with every placeholder replaced by
// the server's own address, so a folder's feed can name its own pictures wherever it runs;
// GET of any other path answers the file under FOLDER, or 404. Nothing outside the folder is
// served. It listens on loopback only.
class FeedServer {
public:
    static constexpr const char* kPlaceholder = "{{server}}";
    static constexpr const char* kFeedPath = "/reclm/mobilegames.xml";

    explicit FeedServer(std::filesystem::path folder);
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    // Binds 127.0.0.1 at the port, or a free one for 0; false (with a message) when it cannot.
    bool bind(int port);
    int port() const { return port_; }
    std::string address() const;

    // Serves until stop(): here, or on a thread of its own.
    void listen();
    void start();
    void stop();

private:
    void serve(const httplib::Request& request, httplib::Response& response) const;
    // The file's bytes, when the path names a file inside the folder.
    std::optional<std::string> read(const std::string& path) const;

    std::filesystem::path folder_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};
