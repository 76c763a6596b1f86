#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/BitmapData.h"
#include "engine/net/DecodeWorker.h"
#include "engine/net/ImageDecoder.h"

namespace engine {

// HTTP GET of texts and pictures for the game's one thread. Requests run in the background
// of libcurl's multi interface, which poll() advances once a frame (a request is handed to it at
// the first poll after its start, and libcurl is opened at the first such poll); every request
// ends in exactly one callback, its completion or its I/O error, and only from inside poll(), never
// from inside the call that started it. The callbacks of one poll come in the order their
// requests were started.
//
// Only http and https addresses are fetched. An I/O error is a failed connection or name
// lookup, a time-out, an answer larger than kMaxBody, or an HTTP status of 400 and above: the
// game reads no status, and an error page is no feed or picture. Every other answer that
// arrived whole is a completion. Pictures are decoded on a thread of their own.
class Http {
public:
    using TextHandler = std::function<void(const std::string& body)>;
    using ImageHandler = std::function<void(BitmapDataPtr pixels)>;
    using ErrorHandler = std::function<void(const std::string& error)>;

    // How poll() meets the requests under way.
    enum class Timing {
        // The desktop game: poll() never blocks, and a request ends at whichever frame the
        // network and the decoder have finished it.
        Poll,
        // Network time is virtual, like the headless clock: poll() first waits for every
        // request started before it (each up to its own time-out, its picture's decoding
        // included), so each one ends at the first poll after its start, however fast the
        // machine or slow the server.
        Wait,
    };

    static constexpr int64_t kMaxBody = int64_t(16) << 20;
    static constexpr int64_t kConnectTimeoutMs = 15000;
    static constexpr int64_t kTimeoutMs = 60000;
    // How many addresses requested() keeps.
    static constexpr size_t kRequestedKept = 256;

    explicit Http(Timing timing = Timing::Poll);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    void setTiming(Timing timing) { timing_ = timing; }
    Timing timing() const { return timing_; }

    // Both return the request's id, never 0.
    uint64_t getText(const std::string& url, TextHandler onComplete, ErrorHandler onIoError);
    // An answer that is no picture we decode still completes, with null pixels; so does a
    // picture whose header claims more than `maxPixels` pixels, which is never decoded.
    uint64_t getImage(const std::string& url, ImageHandler onComplete, ErrorHandler onIoError,
                      int64_t maxPixels = ImageDecoder::kMaxPixels);

    // Advances the transfers and calls back those that have ended. Requests started by a
    // callback are reported at a later poll.
    void poll();

    // Forgets a request without calling it back and closes its connection at once.
    void cancel(uint64_t id);
    void cancelAll();

    // The last kRequestedKept addresses asked for, refused ones too, oldest first.
    const std::deque<std::string>& requested() const { return requested_; }
    // How many requests were ever started.
    uint64_t requestCount() const { return nextId_ - 1; }
    // Requests that have not called back yet.
    size_t inFlight() const { return requests_.size(); }

private:
    struct Request;
    struct Multi;

    uint64_t start(std::unique_ptr<Request> request);
    void attachQueued();
    bool attach(Request& request);
    void detach(Request& request);
    void advanceTransfers();
    void waitForTransfers();
    void transferEnded(Request& request);
    void decoded(std::vector<DecodeWorker::Result> results);
    void deliver(uint64_t id);

    Timing timing_;
    std::unique_ptr<Multi> multi_;
    std::map<uint64_t, std::unique_ptr<Request>> requests_;
    std::vector<uint64_t> queued_;    // started, their transfers not yet handed to libcurl
    std::vector<uint64_t> finished_;  // ended, to be called back at the next poll
    std::deque<std::string> requested_;
    uint64_t nextId_ = 1;
    size_t transfers_ = 0;  // requests with a transfer under way
    size_t decoding_ = 0;   // requests whose picture is with the decoder
    DecodeWorker decoder_;  // last: its thread stops before the rest goes
};

}  // namespace engine
