// The whole game as a player goes through it: from an empty store, through the menus by clicks
// only, every level won in order by the driving bot, each truck unlocked on the way, to the
// congratulations at the end.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "harness/GameHarness.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "tools/levelbot/DrivingBot.h"

namespace {

// A feed server on loopback: any feed document that arrives puts the promotion panel online,
// which opens the levels above the fourth.
class FeedServer {
public:
    FeedServer() {
        server_.Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<?xml version=\"1.0\"?><games></games>", "text/xml");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class Campaign : public ::testing::Test {
protected:
    GameHarness::Config config() {
        GameHarness::Config c;
        c.settings = {"feedServer=" + feed_.address()};
        return c;
    }
    std::string top() { return game_.topScreen(); }
    void press(const std::string& path) {
        ASSERT_TRUE(game_.click("root." + path))
            << path << " is not on screen (top: " << top() << ")";
        game_.frames(1);
    }
    // Drives the run on screen to its end with the bot and waits for the results screen.
    void winTheRun() {
        ASSERT_TRUE(game_.run() && game_.run()->masina) << "no run on screen: " << top();
        DrivingBot bot(game_.app().input());
        LevelRun& run = *game_.run();
        bot.startRun(run.world(), *run.masina);
        for (int64_t frame = 0; frame < 90 * 30 && !run.levelPass; ++frame) {
            game_.app().run([&] { bot.drive(); });
            game_.app().tick();
            ASSERT_FALSE(run.fall) << "wrecked on level " << SharedState::currentLevel;
            ASSERT_FALSE(run.gameOver) << "out of time on level " << SharedState::currentLevel;
        }
        game_.app().run([&] { bot.releaseKeys(); });
        ASSERT_TRUE(game_.until([&] { return top() == "Win" || top() == "Congratulations"; }, 60));
    }

    FeedServer feed_;
    GameHarness game_{config()};
};

TEST_F(Campaign, FromTheTitleToTheCongratulations) {
    const auto started = std::chrono::steady_clock::now();
    game_.toTitle();
    game_.frames(2);  // the feed is in
    press("TitleScreen.playTitle");
    ASSERT_EQ(top(), "Instructions");
    press("Instructions.playInstr");
    ASSERT_EQ(top(), "Select");
    press("Select.playSelect");
    ASSERT_EQ(top(), "SelectLevel");
    press("SelectLevel.playSelectLvl");

    std::vector<double> unlockedAt;
    for (int32_t level = 1; level <= 18; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(SharedState::currentLevel, level);
        winTheRun();
        if (HasFatalFailure()) return;
        if (level == 18) break;
        ASSERT_EQ(top(), "Win");
        press("Win.nextLevel");
        if (top() == "Select") {
            // A truck unlocked on the way: it is chosen already; on to the level selection.
            unlockedAt.push_back(game_.root().selectableLevel);
            EXPECT_EQ(SharedState::currentCar, game_.root().selectableCar - 1);
            press("Select.playSelect");
            ASSERT_EQ(top(), "SelectLevel");
            press("SelectLevel.playSelectLvl");
        }
    }
    EXPECT_EQ(top(), "Congratulations");
    EXPECT_TRUE(game_.done());
    EXPECT_EQ(SharedState::currentLevel, 1);
    EXPECT_EQ(game_.root().selectableLevel, 18);
    EXPECT_EQ(game_.root().selectableCar, 5);
    EXPECT_EQ(unlockedAt, (std::vector<double>{4, 7, 11, 15}));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("the campaign took %.1f s of wall time\n", seconds);
}

}  // namespace
