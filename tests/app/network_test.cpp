// Network changes reported by the system reach the game: a feed that failed is fetched again.
#include <gtest/gtest.h>
#include <httplib.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/net/Http.h"
#include "engine/net/NetlinkMonitor.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/SharedState.h"
#include "support/LocalServer.h"

namespace {

// A monitor the test raises by hand, standing for the system's.
class FakeMonitor : public engine::NetworkMonitor {
public:
    explicit FakeMonitor(std::atomic<int>& raised) : raised_(raised) {}
    bool changed() override { return raised_.exchange(0) > 0; }

private:
    std::atomic<int>& raised_;
};

// A feed server that fails its first answer, as if the network were down, then answers.
class FlakyFeedServer {
public:
    std::string setting() const { return "feedServer=" + server_.address(); }
    int served() const { return served_; }

private:
    std::atomic<int> served_{0};
    LocalServer server_{[this](httplib::Server& s) {
        s.Get("/reclm/mobilegames.xml", [this](const httplib::Request&, httplib::Response& res) {
            if (served_++ == 0) {
                res.status = 503;
                return;
            }
            res.set_content("<feed/>", "text/xml");
        });
    }};
};

bool panelOnline() {
    auto panel = SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container");
    return panel && panel->isOnline;
}

TEST(NetworkChange, AChangeTheSystemReportsFetchesTheFeedAgain) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    FlakyFeedServer server;
    GameHarness::Config config;
    config.settings = {server.setting()};
    GameHarness game(config);
    std::atomic<int> raised{0};
    game.app().setNetworkMonitor(std::make_unique<FakeMonitor>(raised));
    ::testing::internal::CaptureStderr();
    game.toTitle();
    game.frames(5);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(server.served(), 1);
    EXPECT_FALSE(panelOnline()) << "the first answer failed";
    const uint64_t before = game.app().http().requestCount();

    raised = 1;
    game.frames(2);
    EXPECT_EQ(game.app().http().requestCount(), before + 1);
    EXPECT_NE(game.app().http().requested().back().find("/reclm/mobilegames.xml?"),
              std::string::npos);
    EXPECT_TRUE(panelOnline());
    game.frames(5);
    EXPECT_EQ(game.app().http().requestCount(), before + 1) << "one change, one fetch";
}

// The real monitor, in a network namespace of our own where bringing the loopback up adds its
// addresses and routes. Run in a child process: a namespace is entered only single-threaded.
TEST(NetlinkMonitor, HearsAnAddressComeUp) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) ::_exit(77);
        auto monitor = engine::NetlinkMonitor::open();
        if (!monitor) ::_exit(2);
        const auto quiet = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(2 * engine::NetlinkMonitor::kSettleMs);
        while (std::chrono::steady_clock::now() < quiet) {
            if (monitor->changed()) ::_exit(3);  // nothing happened yet
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strcpy(request.ifr_name, "lo");
        if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) ::_exit(4);
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) ::_exit(5);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (monitor->changed()) ::_exit(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::_exit(6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace of our own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no socket, 3: a change out of nothing, "
                                         "4/5: loopback not raised, 6: the change went unheard";
}

}  // namespace
