#include "engine/net/Http.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <optional>

#include "engine/net/CurlApi.h"
#include "engine/net/Url.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kProtocols = "http,https";
// How long one wait for network activity lasts before the transfers are looked at again.
constexpr int kWaitSliceMs = 100;

bool isFetchable(const std::string& url) {
    const std::string scheme = urlScheme(url);
    return scheme == "http" || scheme == "https";
}

}  // namespace

// libcurl's multi handle, made with the first transfer: libcurl is opened then, not before.
struct Http::Multi {
    const CurlApi& curl;
    CURLM* handle;
    explicit Multi(const CurlApi& api) : curl(api), handle(api.multi_init()) {}
    ~Multi() {
        if (handle != nullptr) curl.multi_cleanup(handle);
    }
};

struct Http::Request {
    enum class Stage { Queued, Transfer, Decode, Ended };

    uint64_t id = 0;
    std::string url;
    TextHandler onText;
    ImageHandler onImage;  // set for a picture
    ErrorHandler onIoError;
    int64_t maxPixels = 0;
    Stage stage = Stage::Queued;
    CURL* easy = nullptr;
    std::string body;
    BitmapDataPtr pixels;
    bool tooLarge = false;
    char curlError[CURL_ERROR_SIZE] = {};
    std::optional<std::string> error;  // set once the request has failed

    void fail(const std::string& why) {
        error = (url.empty() ? std::string("(no address)") : url) + ": " + why;
    }

    // Decides how the finished transfer ended.
    void settle(const CurlApi& curl, CURLcode result) {
        if (result == CURLE_OK) {
            // An error page is no feed and no picture: the game reads no status, so a status
            // of 400 and above ends the request as an I/O error.
            long status = 0;
            curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 400) fail("HTTP status " + std::to_string(status));
        } else if (result == CURLE_FILESIZE_EXCEEDED || tooLarge) {
            fail("the answer is larger than " + std::to_string(kMaxBody >> 20) + " MiB");
        } else {
            fail(curlError[0] != '\0' ? curlError : curl.easy_strerror(result));
        }
    }

    // Keeps the body, up to the limit: beyond it the transfer is stopped rather than let an
    // endless answer eat the memory. (The size option alone only helps when the server
    // announces a length.)
    static size_t append(char* data, size_t size, size_t count, void* user) {
        auto& request = *static_cast<Request*>(user);
        const size_t n = size * count;
        if (request.body.size() + n > size_t(kMaxBody)) {
            request.tooLarge = true;
            return 0;
        }
        request.body.append(data, n);
        return n;
    }
};

Http::Http(Timing timing) : timing_(timing) {}

Http::~Http() { cancelAll(); }

uint64_t Http::getText(const std::string& url, TextHandler onComplete, ErrorHandler onIoError) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->onText = std::move(onComplete);
    request->onIoError = std::move(onIoError);
    return start(std::move(request));
}

uint64_t Http::getImage(const std::string& url, ImageHandler onComplete, ErrorHandler onIoError,
                        int64_t maxPixels) {
    auto request = std::make_unique<Request>();
    request->url = url;
    // Never empty: it tells a picture request from a text one.
    request->onImage = onComplete ? std::move(onComplete) : [](BitmapDataPtr) {};
    request->onIoError = std::move(onIoError);
    request->maxPixels = maxPixels;
    return start(std::move(request));
}

uint64_t Http::start(std::unique_ptr<Request> owned) {
    const uint64_t id = nextId_++;
    Request& request = *owned;
    request.id = id;
    requested_.push_back(request.url);
    if (requested_.size() > kRequestedKept) requested_.pop_front();
    requests_.emplace(id, std::move(owned));

    // A refused request fails like any other: through its error callback at the next poll.
    if (!isFetchable(request.url)) {
        request.fail("only http and https addresses are fetched");
        std::cerr << "http: " << *request.error << "\n";
        request.stage = Request::Stage::Ended;
        finished_.push_back(id);
    } else {
        // Handed to libcurl at the next poll, where its transfer would make its first step
        // anyway: a request made before the first frame is shown opens libcurl after it.
        queued_.push_back(id);
    }
    return id;
}

void Http::attachQueued() {
    std::vector<uint64_t> queued;
    queued.swap(queued_);
    for (const uint64_t id : queued) {
        const auto it = requests_.find(id);
        if (it == requests_.end()) continue;  // cancelled before its transfer started
        Request& request = *it->second;
        request.stage = Request::Stage::Transfer;
        if (!attach(request)) {
            request.stage = Request::Stage::Ended;
            finished_.push_back(id);
        }
    }
}

bool Http::attach(Request& request) {
    std::string why;
    if (!multi_) {
        if (const CurlApi* api = CurlApi::get(&why)) multi_ = std::make_unique<Multi>(*api);
    }
    CURL* easy = multi_ && multi_->handle != nullptr ? multi_->curl.easy_init() : nullptr;
    if (easy == nullptr) {
        request.fail("cannot start a transfer" + (why.empty() ? "" : " (" + why + ")"));
        return false;
    }
    const CurlApi& curl = multi_->curl;
    request.easy = easy;
    curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&request));
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, request.curlError);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::append);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&request));
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(kConnectTimeoutMs));
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(kTimeoutMs));
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxBody));
    // Time-outs without SIGALRM: the game's thread must not be interrupted.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_USERAGENT, "Vellamunt");
    if (curl.multi_add_handle(multi_->handle, easy) != CURLM_OK) {
        curl.easy_cleanup(easy);
        request.easy = nullptr;
        request.fail("cannot start a transfer");
        return false;
    }
    ++transfers_;
    return true;
}

void Http::detach(Request& request) {
    if (request.easy == nullptr) return;
    // A transfer cut off half-way cannot be reused: libcurl closes its connection here.
    multi_->curl.multi_remove_handle(multi_->handle, request.easy);
    multi_->curl.easy_cleanup(request.easy);
    request.easy = nullptr;
    --transfers_;
}

void Http::advanceTransfers() {
    attachQueued();
    if (transfers_ == 0) return;
    const CurlApi& curl = multi_->curl;
    int running = 0;
    curl.multi_perform(multi_->handle, &running);
    int left = 0;
    while (CURLMsg* message = curl.multi_info_read(multi_->handle, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        curl.easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        Request& request = *reinterpret_cast<Request*>(owner);
        request.settle(curl, message->data.result);
        detach(request);
        transferEnded(request);
    }
}

void Http::transferEnded(Request& request) {
    if (request.onImage && !request.error) {
        request.stage = Request::Stage::Decode;
        ++decoding_;
        decoder_.push(request.id, std::move(request.body), request.maxPixels);
        return;
    }
    request.stage = Request::Stage::Ended;
    finished_.push_back(request.id);
}

void Http::decoded(std::vector<DecodeWorker::Result> results) {
    for (auto& result : results) {
        const auto it = requests_.find(result.id);
        if (it == requests_.end()) continue;  // cancelled while it was being decoded
        Request& request = *it->second;
        if (!result.pixels) {
            std::cerr << "http: " << request.url << ": " << result.why << ", no picture\n";
        }
        request.pixels = std::move(result.pixels);
        request.stage = Request::Stage::Ended;
        --decoding_;
        finished_.push_back(request.id);
    }
}

void Http::waitForTransfers() {
    advanceTransfers();
    while (transfers_ > 0) {
        multi_->curl.multi_poll(multi_->handle, nullptr, 0, kWaitSliceMs, nullptr);
        advanceTransfers();
    }
    decoded(decoding_ > 0 ? decoder_.takeAll() : decoder_.take());
}

void Http::poll() {
    if (timing_ == Timing::Wait) {
        waitForTransfers();
    } else {
        advanceTransfers();
        decoded(decoder_.take());
    }
    // Callbacks may start or cancel requests: work on the ones that had ended before them.
    std::vector<uint64_t> ended;
    ended.swap(finished_);
    std::sort(ended.begin(), ended.end());
    for (const uint64_t id : ended) deliver(id);
}

void Http::deliver(uint64_t id) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) return;  // cancelled by an earlier callback of this poll
    const std::unique_ptr<Request> request = std::move(it->second);
    requests_.erase(it);
    if (request->error) {
        if (request->onIoError) request->onIoError(*request->error);
    } else if (request->onImage) {
        request->onImage(std::move(request->pixels));
    } else if (request->onText) {
        request->onText(request->body);
    }
}

void Http::cancel(uint64_t id) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) return;
    Request& request = *it->second;
    detach(request);
    if (request.stage == Request::Stage::Decode) {
        decoder_.drop(id);
        --decoding_;
    }
    requests_.erase(it);
}

void Http::cancelAll() {
    while (!requests_.empty()) cancel(requests_.begin()->first);
    finished_.clear();
}

}  // namespace engine
