/*
 * Runs the HTTP client, the picture decoder, the decode thread and the address opener against
 * loopback servers and pictures encoded on the spot. The fixture's server answers on threads of
 * its own and shares the gate names and the stopping flag with the test thread, under one mutex.
 * Tests start requests, and the callbacks that fill an Outcome are expected only from inside
 * poll(), on the thread that calls it. The handlers point back into their Outcome, so it has to
 * stay in place for as long as a request can still call back. Tests outside the fixture bring
 * their own server or need none.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "engine/net/DecodeWorker.h"
#include "engine/net/Http.h"
#include "engine/net/ImageDecoder.h"
#include "engine/net/UrlOpener.h"
#include "support/ClosedPort.h"
#include "support/SilentServer.h"

namespace {

namespace fs = std::filesystem;
using engine::BitmapDataPtr;
using engine::DecodeWorker;
using engine::Http;
using engine::ImageDecoder;
using engine::UrlOpener;
using ::testing::HasSubstr;

// A hang is a failure, not a timing: the deadline is only there so a broken build ends.
constexpr auto kPatience = std::chrono::seconds(20);

// A file that cannot be opened reads as an empty string, so the caller's comparison fails instead
// of an exception being thrown.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps two runs of the program apart. Within one run the same word gives the same
// folder again, and the caller removes it.
fs::path scratchFolder(const std::string& what) {
    const fs::path folder =
        fs::temp_directory_path() / ("vm-net-" + what + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// Lets a unique_ptr hand the surface back to SDL, which allocated it; the default delete must not
// touch it.
struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// A small picture with an opaque, a half-covered and a clear pixel, saved by SDL2_image.
std::string encodePicture(const std::vector<uint32_t>& argb, int width, int height,
                          bool jpeg = false) {
    // In this packed format each pixel is one 32-bit value with alpha in its top byte, so the
    // 0xAARRGGBB numbers can be stored as they are.
    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < height; ++y) {
        // The pitch is a row's length in bytes and may be more than width * 4, so the row's start
        // is worked out on a byte pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                y * surface->pitch);
        for (int x = 0; x < width; ++x) row[x] = argb[size_t(y * width + x)];
    }
    const fs::path file = scratchFolder("picture") / (jpeg ? "p.jpg" : "p.png");
    // Both savers return 0 on success. JPEG at quality 95 is still lossy, so only PNG pictures can
    // be compared pixel for pixel.
    const int saved = jpeg ? IMG_SaveJPG(surface.get(), file.c_str(), 95)
                           : IMG_SavePNG(surface.get(), file.c_str());
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function has to return a string.
    EXPECT_EQ(saved, 0) << IMG_GetError();
    std::string bytes = readFile(file);
    fs::remove_all(file.parent_path());
    return bytes;
}

// Three pixels to a row, two rows. Alpha 0x80 is 128 and 0x40 is 64; the last pixel is white but
// fully clear, so premultiplying has to wipe its colour to zero.
const std::vector<uint32_t> kPixels = {0xFF336699, 0x80FF6400, 0xFF000000,
                                       0xFFFFFFFF, 0x40FFFFFF, 0x00FFFFFF};
// The same, premultiplied: 100 * 128 / 255 rounds to 50 (0x32), 255 * 64 / 255 is 64.
const std::vector<uint32_t> kPremultiplied = {0xFF336699, 0x80803200, 0xFF000000,
                                              0xFFFFFFFF, 0x40404040, 0x00000000};

// What one request's callbacks saw.
struct Outcome {
    // Counted rather than flagged, so that a request calling back twice shows up as 2.
    int32_t completions = 0;
    int32_t errors = 0;
    std::string body;
    std::string error;
    BitmapDataPtr pixels;

    // True after a callback of either kind, so a wait ends on a failure too and the test can then
    // print the error.
    bool ended() const { return completions + errors > 0; }
    // The handler captures this, not a copy: it writes to this very Outcome, even if the Outcome
    // is copied in the meantime.
    Http::TextHandler onText() {
        return [this](const std::string& text) {
            ++completions;
            body = text;
        };
    }
    // A null picture counts as a completion as well; tests tell the two apart by looking at
    // pixels.
    Http::ImageHandler onImage() {
        return [this](BitmapDataPtr decoded) {
            ++completions;
            pixels = std::move(decoded);
        };
    }
    Http::ErrorHandler onError() {
        return [this](const std::string& why) {
            ++errors;
            error = why;
        };
    }
};

class HttpTest : public ::testing::Test {
protected:
    // Runs once before the fixture's first test, so the picture is encoded a single time and
    // shared by all the tests through a static member.
    static void SetUpTestSuite() {
        ::setenv("no_proxy", "127.0.0.1", 1);  // loopback only, whatever the machine's proxy
        picture_ = encodePicture(kPixels, 3, 2);
    }

    // Each test gets a fresh server. The routes are all registered before the listening thread
    // starts, so the route table is not changed while requests are being served.
    void SetUp() override {
        serve("/feed.xml", "<feed/>", "text/xml");
        serve("/empty", "", "text/plain");
        serve("/picture.png", picture_, "image/png");
        serve("/words.png", "these are words, not pixels", "image/png");
        // One byte over the limit, sent with its length announced; /endless covers the case where
        // no length is known beforehand.
        serve("/huge", std::string(size_t(Http::kMaxBody) + 1, 'x'), "text/plain");
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/feed.xml");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // The body would pass for a feed, so only the status code can tell the client that this is
        // a failure.
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<feed>an error page</feed>", "text/xml");
        });
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // The provider never marks the body as done, so it is asked for more until the client
            // hangs up and the write fails. At 64 KiB a block, 16 MiB is reached after 256 blocks.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string block(1 << 16, 'y');
                return sink.write(block.data(), block.size());
            });
        });
        // Slower than any headless frame: only a poll that waits sees these end at once.
        server_.Get(R"(/slow/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::string what = req.matches[1];
            if (what == "picture") res.set_content(picture_, "image/png");
            if (what == "feed") res.set_content("<feed/>", "text/xml");
            if (what == "missing") res.status = 404;
        });
        // Holds the answer back until the test opens the gate of that name, which lets a test
        // choose the order in which requests end. Teardown releases the waiting handlers through
        // stopping_.
        server_.Get(R"(/gate/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            std::unique_lock lock(mutex_);
            // The condition is checked under the lock before sleeping, so a gate opened before its
            // request arrives lets it straight through and no wake-up is lost.
            opened_.wait(lock, [&] { return stopping_ || open_.count(name) > 0; });
            res.set_content("gate " + name, "text/plain");
        });
        // Binding comes first and apart from listening, so the system picks a free port and its
        // number is known before any address is built.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only stops a server that already runs.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // Waits for the listening loop to run, because a test that ended sooner would call stop()
        // without effect and then hang in join().
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(server_.is_running());
    }

    // The order matters: handlers still waiting at a gate are released first, then the server is
    // stopped, then its thread is joined. With a handler left at its gate, the join would not
    // return.
    void TearDown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        opened_.notify_all();
        server_.stop();
        thread_.join();
    }

    // Body and type are captured by value, since the handler outlives the arguments of this call.
    void serve(const std::string& path, const std::string& body, const std::string& type) {
        server_.Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, type);
        });
    }

    // A gate stays open for the rest of the test, so a test that needs a closed one again has to
    // use another name. The lock is dropped before notifying, so a woken handler need not wait for
    // it.
    void openGate(const std::string& name) {
        {
            std::lock_guard lock(mutex_);
            open_.insert(name);
        }
        opened_.notify_all();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The condition is checked before the first poll, so nothing is polled if it already holds.
    // After the deadline it is checked once more, and a false result means that time ran out.
    static bool pollUntil(Http& http, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    static inline std::string picture_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Guards open_ and stopping_, which the server's threads read and the test thread writes.
    std::mutex mutex_;
    std::condition_variable opened_;
    std::set<std::string> open_;
    bool stopping_ = false;
};

// A new client for each case keeps the counts and the record exact: one request in flight before
// the answer, none after it.
TEST_F(HttpTest, AnswersCompleteWithTheirBodyOnlyFromPoll) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/feed.xml", "<feed/>"},
        {"/moved", "<feed/>"},  // redirects are followed
        {"/empty", ""},
    };
    for (const auto& [path, body] : cases) {
        SCOPED_TRACE(path);
        Http http;
        Outcome outcome;
        const uint64_t id = http.getText(url(path), outcome.onText(), outcome.onError());
        EXPECT_NE(id, 0u);
        EXPECT_FALSE(outcome.ended()) << "called back from inside getText";
        EXPECT_EQ(http.inFlight(), 1u);
        ASSERT_TRUE(pollUntil(http, [&] { return outcome.ended(); }));
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_EQ(outcome.errors, 0) << outcome.error;
        EXPECT_EQ(outcome.body, body);
        EXPECT_EQ(http.inFlight(), 0u);
        // The record holds the address that was asked for: after /moved it names /moved, not the
        // redirect's target.
        EXPECT_EQ(http.requested(), std::deque<std::string>{url(path)});
    }
}

// Each case names a piece of text the error must contain: the status code, the size limit or,
// where no usable answer came, the address itself.
TEST_F(HttpTest, FailuresEndInTheErrorCallback) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/feed.xml";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {url("/missing"), "404"},
        {url("/broken"), "500"},
        {refused, refused},
        {url("/to-file"), url("/to-file")},  // a redirect may not leave http and https
        {url("/huge"), "larger than 16 MiB"},
        {url("/endless"), "larger than 16 MiB"},  // no length announced
    };
    for (const auto& [address, expected] : cases) {
        SCOPED_TRACE(address);
        Http http;
        Outcome outcome;
        http.getText(address, outcome.onText(), outcome.onError());
        ASSERT_TRUE(pollUntil(http, [&] { return outcome.ended(); }));
        EXPECT_EQ(outcome.completions, 0) << outcome.body.substr(0, 80);
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_THAT(outcome.error, HasSubstr(expected));
        EXPECT_EQ(http.inFlight(), 0u);
    }
}

// The refusal is logged at once, but the callback waits for poll(), so callers see the same order
// of events as with a real transfer. Until then the request counts as in flight. One poll is
// enough, as nothing goes over the network.
TEST_F(HttpTest, AddressesThatAreNotHttpFailAtTheNextPoll) {
    const std::vector<std::string> cases = {
        "",
        "ftp://127.0.0.1/feed.xml",
        "file:///etc/hostname",
        "127.0.0.1:" + std::to_string(port_) + "/feed.xml",  // no scheme: never guessed
        "javascript:alert(1)",
    };
    for (const std::string& address : cases) {
        SCOPED_TRACE(address);
        Http http;
        Outcome text;
        Outcome image;
        ::testing::internal::CaptureStderr();
        http.getText(address, text.onText(), text.onError());
        http.getImage(address, image.onImage(), image.onError());
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("only http and https"));
        EXPECT_FALSE(text.ended());
        EXPECT_FALSE(image.ended());
        EXPECT_EQ(http.inFlight(), 2u);
        http.poll();
        EXPECT_EQ(text.errors, 1);
        EXPECT_EQ(image.errors, 1);
        EXPECT_EQ(text.completions + image.completions, 0);
        EXPECT_EQ(http.requested(), (std::deque<std::string>{address, address}));
    }
}

TEST_F(HttpTest, PicturesArriveAsPremultipliedPixels) {
    Http http;
    Outcome outcome;
    http.getImage(url("/picture.png"), outcome.onImage(), outcome.onError());
    ASSERT_TRUE(pollUntil(http, [&] { return outcome.ended(); }));
    ASSERT_EQ(outcome.completions, 1) << outcome.error;
    ASSERT_NE(outcome.pixels, nullptr);
    EXPECT_EQ(outcome.pixels->width, 3);
    EXPECT_EQ(outcome.pixels->height, 2);
    // Compares the whole vector, so the rows must also lie one after the other without padding.
    EXPECT_EQ(outcome.pixels->pixels, kPremultiplied);
}

// The transfer itself succeeded, so this is a completion and not an error; the missing pixels say
// that the content was unusable, and the log names the address.
TEST_F(HttpTest, ContentThatIsNoPictureCompletesWithoutPixels) {
    Http http;
    Outcome words;
    Outcome empty;
    ::testing::internal::CaptureStderr();
    http.getImage(url("/words.png"), words.onImage(), words.onError());
    http.getImage(url("/empty"), empty.onImage(), empty.onError());
    ASSERT_TRUE(pollUntil(http, [&] { return words.ended() && empty.ended(); }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    for (const Outcome* outcome : {&words, &empty}) {
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_EQ(outcome->errors, 0);
        EXPECT_EQ(outcome->pixels, nullptr);
    }
    EXPECT_THAT(log, HasSubstr(url("/words.png")));
}

TEST_F(HttpTest, EachRequestReachesItsOwnCallbacksInWhateverOrderTheyEnd) {
    const std::vector<std::vector<std::string>> orders = {{"a", "b"}, {"b", "a"}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0] + " first");
        Http http;
        std::map<std::string, Outcome> outcomes;
        // The order is part of the gate names because gates do not close again. For the order b, a
        // the requests go to /gate/baa and /gate/bab, and the gates open as bab, then baa.
        const std::string prefix = "/gate/" + order[0] + order[1];
        for (const std::string name : {"a", "b"}) {
            // The handlers keep pointing at this entry; a std::map does not move its entries when
            // another is added, so the pointer stays good.
            Outcome& outcome = outcomes[name];
            http.getText(url(prefix + name), outcome.onText(), outcome.onError());
        }
        EXPECT_EQ(http.requested(),
                  (std::deque<std::string>{url(prefix + "a"), url(prefix + "b")}));
        for (const std::string& name : order) {
            openGate(order[0] + order[1] + name);
            ASSERT_TRUE(pollUntil(http, [&] { return outcomes[name].ended(); }));
        }
        EXPECT_EQ(outcomes["a"].body, "gate " + order[0] + order[1] + "a");
        EXPECT_EQ(outcomes["b"].body, "gate " + order[0] + order[1] + "b");
        EXPECT_EQ(outcomes["a"].completions + outcomes["b"].completions, 2);
    }
}

// The feed's own completion starts the picture requests, so callbacks must be free to start
// and cancel requests while poll() is calling back.
TEST_F(HttpTest, CallbacksMayStartAndCancelRequests) {
    Http http;
    Outcome feed;
    Outcome started;
    Outcome cancelled;
    uint64_t victim = 0;
    http.getText(
        url("/feed.xml"),
        [&](const std::string& body) {
            feed.onText()(body);
            http.getText("", started.onText(), started.onError());
        },
        feed.onError());
    ASSERT_TRUE(pollUntil(http, [&] { return feed.ended(); }));
    EXPECT_FALSE(started.ended()) << "a request started by a callback ended in the same poll";

    // Two refused requests end in the same poll; the first one's callback cancels the second.
    Outcome first;
    // The lambda reads victim by reference, since the second request's id is not known yet. The
    // callback runs from poll(), by which time the id has been assigned.
    http.getText("", first.onText(), [&](const std::string& why) {
        first.onError()(why);
        http.cancel(victim);
    });
    victim = http.getText("", cancelled.onText(), cancelled.onError());
    http.poll();
    // The request started by the feed's callback was still pending, and it ends in this poll along
    // with the first one.
    EXPECT_EQ(started.errors, 1);
    EXPECT_EQ(first.errors, 1);
    EXPECT_FALSE(cancelled.ended());
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, CancelledRequestsNeverCallBack) {
    Outcome waiting;
    Outcome refused;
    {
        Http http;
        http.getText(url("/gate/cancel"), waiting.onText(), waiting.onError());
        http.getText("", refused.onText(), refused.onError());
        http.cancelAll();
        EXPECT_EQ(http.inFlight(), 0u);
        // With the gate open the server is free to answer, so the silence after this comes from
        // the cancelling and not from a slow server.
        openGate("cancel");
        http.poll();
        // Destroyed with a transfer under way: it is dropped, not called back.
        http.getText(url("/gate/late"), waiting.onText(), waiting.onError());
    }
    // Opened only after the client is gone, so the request was certainly unanswered when the
    // client was destroyed.
    openGate("late");
    EXPECT_FALSE(waiting.ended());
    EXPECT_FALSE(refused.ended());
}

// Virtual network time: however slow the server, a request ends at the first poll after its
// start, and one started by a callback of that poll waits for the next.
TEST_F(HttpTest, AWaitingPollEndsEveryRequestStartedBeforeIt) {
    // In this mode a single poll has to see every request through, so the test calls poll() once
    // and does not loop.
    Http http(Http::Timing::Wait);
    Outcome feed;
    Outcome picture;
    Outcome missing;
    Outcome refused;
    Outcome later;
    http.getText(
        url("/slow/feed"),
        [&](const std::string& body) {
            feed.onText()(body);
            http.getText(url("/slow/feed"), later.onText(), later.onError());
        },
        feed.onError());
    http.getImage(url("/slow/picture"), picture.onImage(), picture.onError());
    http.getText(url("/slow/missing"), missing.onText(), missing.onError());
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    http.getText(closed, refused.onText(), refused.onError());

    http.poll();
    EXPECT_EQ(feed.body, "<feed/>");
    ASSERT_NE(picture.pixels, nullptr) << picture.error;
    EXPECT_EQ(picture.pixels->pixels, kPremultiplied) << "decoded before the poll returned";
    EXPECT_THAT(missing.error, HasSubstr("404"));
    EXPECT_EQ(refused.errors, 1);
    EXPECT_FALSE(later.ended());
    // The one left is the request that the feed's callback started during the poll.
    EXPECT_EQ(http.inFlight(), 1u);
    http.poll();
    EXPECT_EQ(later.completions, 1);
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, APictureOverItsPixelCapCompletesWithoutPixels) {
    // The picture has 3 * 2 = 6 pixels: a cap of 6 lets it through, 5 is one too few, and 0
    // refuses it as well instead of meaning no limit.
    const std::vector<std::pair<int64_t, bool>> cases = {{6, true}, {5, false}, {0, false}};
    for (const auto& [cap, decoded] : cases) {
        SCOPED_TRACE(cap);
        Http http(Http::Timing::Wait);
        Outcome outcome;
        ::testing::internal::CaptureStderr();
        http.getImage(url("/picture.png"), outcome.onImage(), outcome.onError(), cap);
        http.poll();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_EQ(outcome.pixels != nullptr, decoded);
        if (!decoded) {
            EXPECT_THAT(log, HasSubstr("3 x 2 pixels, more than"));
        }
    }
}

// A cancelled request lets go of its connection there and then, not when it would have timed
// out: the panel drops a superseded fetch at every network change.
TEST(HttpCancel, ClosesTheConnectionAtOnce) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    // The three ways to end a request. They take the optional rather than the client, so that the
    // last one can destroy it.
    const std::vector<std::pair<std::string, std::function<void(std::optional<Http>&, uint64_t)>>>
        ends = {
            {"cancel", [](std::optional<Http>& http, uint64_t id) { http->cancel(id); }},
            {"cancelAll", [](std::optional<Http>& http, uint64_t) { http->cancelAll(); }},
            {"destroyed", [](std::optional<Http>& http, uint64_t) { http.reset(); }},
        };
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        SilentServer server;
        std::optional<Http> http(std::in_place);
        Outcome outcome;
        const uint64_t id = http->getText(server.url(), outcome.onText(), outcome.onError());
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (server.accepted() == 0 && std::chrono::steady_clock::now() < deadline) http->poll();
        ASSERT_EQ(server.accepted(), 1);
        end(http, id);
        // There is no poll in this loop, so the server sees the connection drop only if ending the
        // request closed it by itself.
        while (server.dropped() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(server.dropped(), 1);
        // Empty in the destroyed case; for the other two, one more poll gives a late callback its
        // chance to show.
        if (http) http->poll();
        EXPECT_FALSE(outcome.ended());
    }
}

// The directory being read takes a descriptor too, but it is in every count alike, so differences
// between two counts hold.
size_t openFiles() {
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(HttpCancel, ManyCancelledRequestsLeaveNoSocketOpen) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    constexpr int kRequests = 300;
    SilentServer server;
    Http http;
    const size_t before = openFiles();
    std::vector<uint64_t> ids;
    for (int i = 0; i < kRequests; ++i) ids.push_back(http.getText(server.url(), {}, {}));
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (server.accepted() < kRequests && std::chrono::steady_clock::now() < deadline) {
        http.poll();
    }
    ASSERT_EQ(server.accepted(), kRequests);
    // Shows that the sockets really were open, without which the bound at the end would prove
    // nothing.
    EXPECT_GE(openFiles(), before + kRequests);
    for (const uint64_t id : ids) http.cancel(id);
    // Again without polling: the cancels alone must have closed all the connections.
    while (server.dropped() < kRequests && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(server.dropped(), kRequests);
    EXPECT_LE(openFiles(), before + 2) << "libcurl may keep its own wake-up pair, no more";
}

TEST(HttpRecord, KeepsTheLastAddressesAskedFor) {
    Http http;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i) http.getText("nowhere:" + std::to_string(i), {}, {});
    http.poll();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(http.requestCount(), 300u);
    ASSERT_EQ(http.requested().size(), Http::kRequestedKept);
    // The addresses are numbered 0 to 299, so with N kept the oldest one left is number 300 - N.
    // The total count goes on past what is kept.
    EXPECT_EQ(http.requested().front(), "nowhere:" + std::to_string(300 - Http::kRequestedKept));
    EXPECT_EQ(http.requested().back(), "nowhere:299");
}

TEST(ImageDecoder, RefusesWhatIsNoPictureOrTooLarge) {
    const std::string png = encodePicture(kPixels, 3, 2);
    std::string giant = png;  // claims 100000 x 100000 pixels in its header
    // In a PNG the width is at byte 16 and the height at byte 20, each four bytes with the highest
    // first; 0x000186A0 is 100000. The length is given because the text begins with a zero byte,
    // where a plain literal would end.
    for (const size_t at : {16u, 20u}) giant.replace(at, 4, std::string("\x00\x01\x86\xA0", 4));
    struct Case {
        std::string bytes;
        std::string what;
        std::string why;
    };
    // The cuts aim at different stages. The signature and header chunk of a PNG take 33 bytes, so
    // 20 bytes stop between width and height, while 40 hold a whole header and fail only in the
    // decoding.
    const std::vector<Case> cases = {
        {"", "empty", "not a PNG or JPEG"},
        {"<html>not found</html>", "text", "not a PNG or JPEG"},
        {std::string("GIF89a\x02\x00\x02\x00", 10), "a GIF", "not a PNG or JPEG"},
        {png.substr(0, 20), "a PNG cut inside its header", "damaged"},
        {std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "a JPEG without a frame", "damaged"},
        {png.substr(0, 40), "a PNG cut short", "cannot decode"},
        {giant, "a PNG claiming too many pixels", "100000 x 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        ::testing::internal::CaptureStderr();  // libpng has its own say
        EXPECT_EQ(ImageDecoder::decode(c.bytes, &why), nullptr);
        ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(why, HasSubstr(c.why));
    }
}

// A picture cut short fails inside SDL_image on the decode thread, which leaves SDL's error text
// in that thread's own storage: the worker lets go of it as its thread ends, or the leak
// checker of the sanitizer build counts it at exit.
TEST(DecodeWorker, ABrokenPictureFailsAndLeavesNothingBehind) {
    const std::string png = encodePicture(kPixels, 3, 2);
    // Declared outside the block, so the results, pictures included, are looked at after the
    // worker and its thread are gone.
    std::vector<DecodeWorker::Result> results;
    {
        DecodeWorker worker;
        ::testing::internal::CaptureStderr();  // libpng has its own say
        worker.push(7, png.substr(0, 40), ImageDecoder::kMaxPixels);
        worker.push(8, png, ImageDecoder::kMaxPixels);
        // Called once, straight after the pushes, and expected to hand over both results in the
        // order they were pushed, the failed one included.
        results = worker.takeAll();
        ::testing::internal::GetCapturedStderr();
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].id, 7u);
    EXPECT_EQ(results[0].pixels, nullptr);
    EXPECT_THAT(results[0].why, HasSubstr("cannot decode"));
    ASSERT_NE(results[1].pixels, nullptr) << "the next picture decodes as ever";
    EXPECT_EQ(results[1].pixels->width, 3);
}

TEST(ImageDecoder, DecodesJpeg) {
    // One flat colour, since sharp edges would suffer more from the compression and need a wider
    // tolerance.
    const std::vector<uint32_t> grey(size_t(16 * 8), 0xFF808080);
    const BitmapDataPtr decoded = ImageDecoder::decode(encodePicture(grey, 16, 8, true));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width, 16);
    EXPECT_EQ(decoded->height, 8);
    const uint32_t pixel = decoded->pixels[0];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    // The shift binds tighter than the mask, so this is the red channel: 0x80, or 128, give or
    // take 4.
    EXPECT_NEAR(double(pixel >> 16 & 255), 128.0, 4.0);  // lossy
}

// The scheme's case does not matter, but it must stand at the very start: a leading space or
// hyphen is refused. A bare "http:" is refused too, although "Market:x" passes.
TEST(UrlOpener, OpensOnlyTheSchemesMeantForIt) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://games.test/page", true},
        {"HTTPS://games.test/page", true},
        {"market://details?id=com.games.truck", true},
        {"itms-apps://apps.test/app/id42", true},
        {"Market:x", true},
        {"", false},
        {"http:", false},
        {"https", false},
        {"ftp://games.test/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"//games.test/page", false},
        {" http://games.test/page", false},
        {"httpx://games.test", false},
        {"-http://games.test", false},
    };
    UrlOpener opener(UrlOpener::Mode::Record);
    std::vector<std::string> accepted;
    for (const auto& [address, expected] : cases) {
        SCOPED_TRACE(address);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(opener.open(address), expected);
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (expected) {
            accepted.push_back(address);
            EXPECT_EQ(log, "");
        } else {
            EXPECT_THAT(log, HasSubstr("refusing"));
        }
    }
    // One opener serves all the cases, so this also checks that the refused addresses left no
    // trace and that the accepted ones keep their order and spelling, capitals included.
    EXPECT_EQ(opener.opened(), accepted);
}

// Like the HTTP record: a feed whose links are opened without end keeps only the last ones.
TEST(UrlOpener, KeepsTheLastAddressesOpened) {
    UrlOpener opener(UrlOpener::Mode::Record);
    for (int i = 0; i < 300; ++i) opener.open("https://games.test/" + std::to_string(i));
    ASSERT_EQ(opener.opened().size(), UrlOpener::kOpenedKept);
    EXPECT_EQ(opener.opened().front(),
              "https://games.test/" + std::to_string(300 - UrlOpener::kOpenedKept));
    EXPECT_EQ(opener.opened().back(), "https://games.test/299");
}

// The address reaches the opener as one argument, untouched by any shell.
TEST(UrlOpener, LaunchHandsTheAddressOverAsOneArgument) {
    const fs::path folder = scratchFolder("opener");
    const fs::path script = folder / "opener.sh";
    const fs::path seen = folder / "opener.sh.seen";
    {
        // The inner block closes the file before it is run: the text has to be written out, and
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream out(script);
        // Writes the number of arguments and the first of them. The text goes to a temporary name
        // and is then renamed within the folder, so once the .seen file exists it is complete.
        out << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" "
               "\"$0.seen\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    // Space, semicolon, quotes, a variable and a command substitution: a shell would split or
    // expand these, so the text arrives whole only if none reads it.
    const std::string address = "https://games.test/a b;touch \"$HOME/x\" $(id)";

    UrlOpener opener(UrlOpener::Mode::Launch, script.string());
    EXPECT_TRUE(opener.open(address));
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The script runs as a process of its own, and open() may return before it has written
    // anything.
    while (!fs::exists(seen) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(readFile(seen), "1|" + address);
    EXPECT_EQ(opener.opened(), std::vector<std::string>{address});

    // A program that does not exist has to be reported through open()'s own result, not only in
    // the log.
    UrlOpener missing(UrlOpener::Mode::Launch, (folder / "no-such-opener").string());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.open(address));
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(message, HasSubstr("no-such-opener"));
    EXPECT_THAT(message, HasSubstr("\"" + address + "\"")) << "the message names the address";
    fs::remove_all(folder);
}

}  // namespace
