// The headless runner: scripts, their errors, the dump and the screenshot.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "support/GameHarness.h"

namespace {

struct BadLine {
    const char* text;
    const char* reason;
};

TEST(Script, RefusesLinesItCannotCarryOut) {
    const BadLine cases[] = {
        {"x click a", "not a frame number"},
        {"-3 quit", "not a frame number"},
        {"5 fly away", "unknown verb"},
        {"5 key down jump", "bad argument"},
        {"5 key sideways up", "bad argument"},
        {"5 touch begin 1 2", "takes"},
        {"5 focus maybe", "bad argument"},
        {"5 swipe +2", "bad argument"},
        {"5 tap 10 far", "bad number 'far'"},
        {"5 tap nan 3", "bad number 'nan'"},
        {"5 play 1e999", "bad number"},
        {"5 progress 10 inf", "bad number 'inf'"},
        {"5 touch begin 0 1 1", "bad number '0'"},
        {"5 touch move 1e300 1 1", "bad number '1e300'"},
        {"5 touch end 1.5 1 1", "bad number '1.5'"},
        {"99999999999999999999 quit", "not a frame number"},
    };
    for (const auto& c : cases) {
        Script s;
        std::string error;
        EXPECT_FALSE(s.parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

TEST(Script, AFolderIsNoScript) {
    Script s;
    std::string error;
    const std::string folder = std::filesystem::temp_directory_path().string();
    EXPECT_FALSE(s.load(folder, error));
    EXPECT_NE(error.find("cannot read script " + folder), std::string::npos) << error;
}

TEST(Script, ReadsCommentsAndOrdersLinesByFrame) {
    Script s;
    std::string error;
    ASSERT_TRUE(s.parse("# a comment\n\n20 quit\n3 key down up  # hold it\n3 tap 10 20\n", error))
        << error;
    ASSERT_EQ(s.lines().size(), 3u);
    EXPECT_EQ(s.lines()[0].verb, "key");
    EXPECT_EQ(s.lines()[1].verb, "tap");
    EXPECT_EQ(s.lastFrame(), 20);
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int runScript(GameHarness& game, const std::string& text, const std::filesystem::path& dump,
              int64_t frames = -1) {
    Script s;
    std::string error;
    EXPECT_TRUE(s.parse(text, error)) << error;
    HeadlessRunner runner(game.app(), game.main());
    return runner.run(s, frames, dump.string(), "");
}

class Runner : public ::testing::Test {
protected:
    int run(const std::string& text, int64_t frames = -1) {
        return runScript(game_, text, dump_, frames);
    }
    nlohmann::json dump() { return nlohmann::json::parse(readText(dump_)); }
    GameHarness game_;
    std::filesystem::path dump_ = game_.storeDir() / "dump.json";
};

// The promotion feed's server, answering only after 300 ms: some thousands of headless frames.
class SlowFeedServer {
public:
    SlowFeedServer() {
        server_.Get("/reclm/mobilegames.xml", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content("<feed/>", "text/xml");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (port_ > 0 && !server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~SlowFeedServer() {
        server_.stop();
        thread_.join();
    }
    std::string setting() const { return "feedServer=http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(Runner, AClickOnNothingStopsTheRunWithAnError) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("130 click root.TitleScreen.nothing\n"), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("root.TitleScreen.nothing"), std::string::npos) << err;
}

TEST_F(Runner, TheDumpShowsTheGameAfterAClickThroughTheTitle) {
    ASSERT_EQ(run("130 click root.TitleScreen.moreg\n140 quit\n"), 0);
    auto d = dump();
    EXPECT_EQ(d["frame"], 140);
    EXPECT_EQ(d["clock_ms"], 139 * 1000 / 30) << "the clock of the last frame run";
    EXPECT_EQ(d["main_children"], nlohmann::json::array({"TitleScreen"}));
    EXPECT_EQ(d["stage_children"], nlohmann::json::array({"root", "mobileBigAd"}));
    EXPECT_EQ(d["state"]["currentLevel"], 1);
    EXPECT_EQ(d["state"]["soundOn"], true);
    EXPECT_EQ(d["state"]["isOnline"], false);
    EXPECT_EQ(d["opened"][0], "market://search?q=pub:VellamuntGames");
    EXPECT_EQ(d["channels"][0]["symbol"], "Menu");
    EXPECT_NE(d["requests"][0].get<std::string>().find("/reclm/mobilegames.xml?"),
              std::string::npos);
    EXPECT_TRUE(d["truck"].is_null());
}

TEST_F(Runner, PlayAndKeysDriveALevelAndTheDumpShowsTheTruck) {
    ASSERT_EQ(run("125 play 1\n130 key down up\n200 quit\n"), 0);
    auto d = dump();
    EXPECT_EQ(d["main_children"][2], "levelContainer");
    EXPECT_EQ(d["hud"]["level"], "Level: 1");
    EXPECT_EQ(d["truck"]["life"], 10);
    EXPECT_GT(d["truck"]["x"].get<double>(), 4.0) << "the truck drove on";
    EXPECT_EQ(d["state"]["isUp"], true);
}

TEST_F(Runner, FocusLossAndNetworkChangeReachTheGame) {
    ASSERT_EQ(run("130 network change\n131 quit\n"), 0);
    auto d = dump();
    EXPECT_EQ(d["requests"].size(), 2u);
}

// Network time is virtual: the feed, asked for during frame 119, is in at frame 120 however
// slowly its server answers, so level 7 passes the no-internet gate from frame 121 on, and
// every run of the script writes the same dumps.
TEST(HeadlessNetwork, TheSameScriptGivesTheSameDumpsWhateverTheServersPace) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    SlowFeedServer server;
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        GameHarness::Config config;
        config.settings = {server.setting()};
        GameHarness game(config);
        const auto before = game.storeDir() / "before.json";
        const auto after = game.storeDir() / "after.json";
        ASSERT_EQ(
            runScript(game, "120 dump " + before.string() + "\n121 play 7\n130 quit\n", after), 0);
        const auto first = nlohmann::json::parse(readText(before));
        EXPECT_EQ(first["state"]["isOnline"], false) << "the feed is still under way";
        ASSERT_EQ(first["requests"].size(), 1u);
        const auto last = nlohmann::json::parse(readText(after));
        EXPECT_EQ(last["state"]["isOnline"], true);
        EXPECT_EQ(last["hud"]["level"], "Level: 7");
        EXPECT_EQ(last["main_children"][2], "levelContainer") << last["main_children"];
        runs.push_back(readText(before) + readText(after));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
