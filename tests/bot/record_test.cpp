// A winning drive of the bot written as a headless script plays back through the real game
// program, on a store with that truck chosen and a feed server for the levels above the fourth,
// to the same win on the same frame.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "FeedServer.h"
#include "app/ScratchFolder.h"
#include "tools/levelbot/WinRecording.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the game program headless and waits for it; its exit status.
int runGame(const std::vector<std::string>& args) {
    std::vector<std::string> all = {VM_VELLAMUNT, "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, VM_VELLAMUNT, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

struct Case {
    int32_t level;
    int32_t truck;
};

class RecordedWin : public ::testing::TestWithParam<Case> {};

TEST_P(RecordedWin, PlaysBackToTheSameWinOnTheSameFrame) {
    const auto [level, truck] = GetParam();
    const WinRecording::Result rec = WinRecording::record(level, truck);
    ASSERT_TRUE(rec.won) << rec.failure;

    // The script: the play line, then key lines only.
    std::istringstream lines(rec.script);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "200 play " + std::to_string(level));
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int64_t frame = 0;
        std::string verb, upOrDown, key;
        words >> frame >> verb >> upOrDown >> key;
        EXPECT_EQ(verb, "key") << line;
        EXPECT_GE(frame, 200) << line;
        EXPECT_LE(frame, rec.finishFrame + 1) << line;
    }

    const ScratchFolder folder("vellamunt-record");
    const fs::path script = folder.path() / "win.txt";
    std::ofstream(script) << rec.script;
    const fs::path store = folder.path() / "store";
    fs::create_directories(store);
    std::ofstream(store / "VellamuntProgress.json") << nlohmann::json{
        {"currentCar", truck},
        {"selectableCar", truck + 1},
        {"selectableLevel", level}}.dump();
    FeedServer feed(VM_FEED_SAMPLE_DIR);
    ASSERT_TRUE(feed.bind(0));
    feed.start();
    const std::vector<std::string> common = {"--store",  store.string(),
                                             "--script", script.string(),
                                             "--set",    "feedServer=" + feed.address()};

    // To the end of the script: the frame after the finish.
    auto args = common;
    args.insert(args.end(), {"--dump", (folder.path() / "end.json").string()});
    ASSERT_EQ(runGame(args), 0);
    const auto end = readJson(folder.path() / "end.json");
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end["frame"], rec.finishFrame + 2);
    EXPECT_EQ(end["state"]["currentLevel"], level);
    EXPECT_EQ(end["state"]["currentCar"], truck);
    EXPECT_EQ(end["state"]["levelPass"], true);
    EXPECT_EQ(end["state"]["fall"], false);
    EXPECT_NEAR(90 - end["state"]["gameTime"].get<double>() / 1000, rec.seconds, 1e-9);

    // Stopped before the finish frame: not yet won.
    args = common;
    args.insert(args.end(), {"--frames", std::to_string(rec.finishFrame), "--dump",
                             (folder.path() / "before.json").string()});
    ASSERT_EQ(runGame(args), 0);
    const auto before = readJson(folder.path() / "before.json");
    ASSERT_TRUE(before.is_object());
    EXPECT_EQ(before["state"]["levelPass"], false);
    EXPECT_EQ(before["state"]["fall"], false);
    feed.stop();
}

// Level 1 is free; level 5 opens only with the feed loaded, with a truck unlocked on the way.
INSTANTIATE_TEST_SUITE_P(Levels, RecordedWin, ::testing::Values(Case{1, 0}, Case{5, 1}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Level" + std::to_string(info.param.level) + "Truck" +
                                    std::to_string(info.param.truck);
                         });

}  // namespace
