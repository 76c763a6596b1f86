#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/BitmapData.h"

namespace engine {

// HTTP GET of texts and pictures for the game's one thread. Requests run in the background
// of libcurl's multi interface, which poll() advances once a frame without blocking; every
// request ends in exactly one callback, its completion or its I/O error, and only from inside
// poll(), never from inside the call that started it.
//
// Only http and https addresses are fetched. An I/O error is a failed connection or name
// lookup, a time-out, an answer larger than kMaxBody, or an HTTP status of 400 and above: the
// game reads no status, and an error page is no feed or picture. Every other answer that
// arrived whole is a completion.
class Http {
public:
    using TextHandler = std::function<void(const std::string& body)>;
    using ImageHandler = std::function<void(BitmapDataPtr pixels)>;
    using ErrorHandler = std::function<void(const std::string& error)>;

    static constexpr int64_t kMaxBody = int64_t(16) << 20;
    static constexpr int64_t kConnectTimeoutMs = 15000;
    static constexpr int64_t kTimeoutMs = 60000;

    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Both return the request's id, never 0.
    uint64_t getText(const std::string& url, TextHandler onComplete, ErrorHandler onIoError);
    // An answer that is no picture we decode still completes, with null pixels.
    uint64_t getImage(const std::string& url, ImageHandler onComplete, ErrorHandler onIoError);

    // Advances the transfers and calls back those that have ended. Requests started by a
    // callback are reported at a later poll.
    void poll();

    // Forgets requests without calling them back.
    void cancel(uint64_t id);
    void cancelAll();

    // Every address asked for so far, refused ones too, in order.
    const std::vector<std::string>& requested() const { return requested_; }
    // Requests that have not called back yet.
    size_t inFlight() const { return requests_.size(); }

private:
    struct Request;
    struct Multi;
    using BodyHandler = std::function<void(std::string&& body)>;

    uint64_t start(const std::string& url, BodyHandler onBody, ErrorHandler onIoError);
    bool attach(Request& request);
    void detach(Request& request);
    void collectFinished();
    void deliver(uint64_t id);

    std::unique_ptr<Multi> multi_;
    std::map<uint64_t, std::unique_ptr<Request>> requests_;
    std::vector<uint64_t> finished_;  // ended, to be called back at the next poll
    std::vector<std::string> requested_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
