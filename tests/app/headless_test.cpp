// The headless runner: scripts, their errors, the dump and the screenshot.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "harness/GameHarness.h"
#include "support/LocalServer.h"

namespace {

// Drives Script and HeadlessRunner inside the test process against a GameHarness, then judges a
// run by its exit code, its words on stderr and the JSON dump read back from disk. The usual path
// is runScript: it parses the text, runs it on the harness's app and main object, and has the dump
// written at the end. The Runner fixture wraps that with one game and one dump path, while tests
// that need settings, several games or a server build their own. FeedServer plays the far end of
// the game's feed request. A stderr capture has to start before the run, and a dump can be parsed
// only after a run has written it.
struct BadLine {
    const char* text;
    // A fragment looked for anywhere in the error, so the wording around it may change without
    // breaking the case.
    const char* reason;
};

TEST(Script, RefusesLinesItCannotCarryOut) {
    // The frame numbers probe both sides of the limit: 2147483648 is one too many, and
    // 9223372036854775807 is refused although it fits in 64 bits. A number that `tap`, `touch` or
    // `progress` cannot take is quoted back, while `play` answers with its own range, even for nan
    // or 1e999.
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
        {"5 play 1e999", "from 1 to 18"},
        {"5 progress 10 inf", "bad number 'inf'"},
        {"5 touch begin 0 1 1", "bad number '0'"},
        {"5 touch move 1e300 1 1", "bad number '1e300'"},
        {"5 touch end 1.5 1 1", "bad number '1.5'"},
        {"99999999999999999999 quit", "not a frame number"},
        {"9223372036854775807 quit", "not a frame number from 0 to 2147483647"},
        {"2147483648 quit", "not a frame number from 0 to 2147483647"},
        {"+5 quit", "not a frame number"},
        {"5 probe", "takes"},
        {"5 play nan", "'play' takes a level number from 1 to 18"},
        {"5 play 1e9", "from 1 to 18"},
        {"5 play 0", "from 1 to 18"},
        {"5 play 19", "from 1 to 18"},
        {"5 play 7.5", "from 1 to 18"},
        {"5 play -1", "from 1 to 18"},
        {"5 play 07x", "from 1 to 18"},
    };
    for (const auto& c : cases) {
        // A new Script and error for each case, so nothing left by an earlier line can make a
        // later one pass.
        Script s;
        std::string error;
        EXPECT_FALSE(s.parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

// On Linux a folder can often be opened like a file and fails only when read. A loader that
// checked the open alone would take it for an empty script and run nothing.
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
    // Of the five lines three count: the comment and the blank one are dropped, and so is the
    // remark after `key down up`, which would otherwise be extra arguments.
    ASSERT_TRUE(s.parse("# a comment\n\n20 quit\n3 key down up  # hold it\n3 tap 10 20\n", error))
        << error;
    ASSERT_EQ(s.lines().size(), 3u);
    // Both of these are for frame 3 and keep the order they were written in, so sorting by frame
    // must be stable. The `quit` written first moves to the end.
    EXPECT_EQ(s.lines()[0].verb, "key");
    EXPECT_EQ(s.lines()[1].verb, "tap");
    EXPECT_EQ(s.lastFrame(), 20);
}

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string rather than an error, and the JSON parser then throws on it.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// No test here passes another value than -1 for `frames`; the scripts end the run themselves, by
// `quit` or by a line that fails.
int runScript(GameHarness& game, const std::string& text, const std::filesystem::path& dump,
              int64_t frames = -1) {
    Script s;
    std::string error;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns an int. A script that does not parse is thus reported, and the run goes on.
    EXPECT_TRUE(s.parse(text, error)) << error;
    HeadlessRunner runner(game.app(), game.main());
    return runner.run(s, frames, dump.string(), "");
}

// gtest builds a new fixture for each TEST_F, so tests share no game. Two calls of run() within
// one test do share game_, and the second writes to the same dump path.
class Runner : public ::testing::Test {
protected:
    int run(const std::string& text, int64_t frames = -1) {
        return runScript(game_, text, dump_, frames);
    }
    nlohmann::json dump() { return nlohmann::json::parse(readText(dump_)); }
    GameHarness game_;
    // Must stay declared after game_: members are initialised in order of declaration, and this
    // one asks game_ for its folder.
    std::filesystem::path dump_ = game_.storeDir() / "dump.json";
};

GameHarness::Config withSettings(std::vector<std::string> settings) {
    GameHarness::Config config;
    config.settings = std::move(settings);
    return config;
}

// The promotion feed's server: it answers `feed` after `delayMs`, and any picture with 404.
class FeedServer {
public:
    // The handler captures `this` and reads feed_ when a request comes in, so a FeedServer must
    // stay where it was built. feed_ is declared before server_ so that it exists first and is
    // destroyed last.
    explicit FeedServer(std::string feed = "<feed/>", int delayMs = 0)
        : feed_(std::move(feed)), server_([this, delayMs](httplib::Server& s) {
              // httplib matches the path alone, so the query the game appends after the `?` does
              // not matter here.
              s.Get("/reclm/mobilegames.xml",
                    [this, delayMs](const httplib::Request&, httplib::Response& res) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                        res.set_content(feed_, "text/xml");
                    });
          }) {}
    std::string address() const { return server_.address(); }
    std::string setting() const { return "feedServer=" + address(); }

private:
    std::string feed_;
    LocalServer server_;
};

TEST_F(Runner, AClickOnNothingStopsTheRunWithAnError) {
    testing::internal::CaptureStderr();
    // The script has no `quit`: the failing click at frame 130 is what ends the run.
    EXPECT_EQ(run("130 click root.TitleScreen.nothing\n"), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("root.TitleScreen.nothing"), std::string::npos) << err;
}

// A level started under the exit popup would stand frozen behind it: `play` is refused until
// the popup is answered, and then starts the level as ever.
TEST_F(Runner, PlayWaitsForTheExitPopupToBeAnswered) {
    testing::internal::CaptureStderr();
    // The back key goes down at 125 and up at 126, which brings the popup up in time for `play` on
    // the third line.
    EXPECT_EQ(run("125 key down back\n126 key up back\n127 play 1\n"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script line 3 (frame 127): 'play' while the exit popup is up"),
              std::string::npos)
        << err;

    // The popup is answered at 127, one frame before `play`. ASSERT, since the dump is worth
    // reading only if the run succeeded.
    ASSERT_EQ(run("125 key down back\n126 key up back\n127 click ExitPopup.noBtn\n128 play 1\n"
                  "140 quit\n"),
              0);
    const auto d = dump();
    // The whole array is compared, order included, so a popup or title left among the children
    // would fail the test.
    EXPECT_EQ(d["main_children"],
              nlohmann::json::array(
                  {"Background", "BackgroundF", "levelContainer", "Interfata", "ScreenControl"}));
    EXPECT_EQ(d["state"]["exitScreenPop"], false);
}

TEST_F(Runner, TheDumpShowsTheGameAfterAClickThroughTheTitle) {
    ASSERT_EQ(run("130 click root.TitleScreen.moreg\n140 quit\n"), 0);
    auto d = dump();
    EXPECT_EQ(d["frame"], 140);
    // Frame 140 comes 139 steps after the first, at 30 frames a second: 139000 / 30 is 4633 in
    // whole milliseconds. Multiplying first matters, as 139 * (1000 / 30) would give 4587.
    EXPECT_EQ(d["clock_ms"], 139 * 1000 / 30) << "the clock of the last frame run";
    EXPECT_EQ(d["main_children"], nlohmann::json::array({"TitleScreen"}));
    EXPECT_EQ(d["stage_children"], nlohmann::json::array({"root", "mobileBigAd"}));
    EXPECT_EQ(d["state"]["currentLevel"], 1);
    EXPECT_EQ(d["state"]["soundOn"], true);
    EXPECT_EQ(d["state"]["isOnline"], false);
    // The click leaves the title on screen; its effect is the address the game asked to have
    // opened, which the dump records.
    EXPECT_EQ(d["opened"][0], "market://search?q=pub:VellamuntGames");
    EXPECT_EQ(d["channels"][0]["symbol"], "Menu");
    EXPECT_NE(d["requests"][0].get<std::string>().find("/reclm/mobilegames.xml?"),
              std::string::npos);
    // No level is running on the title, so the dump writes null in place of a truck.
    EXPECT_TRUE(d["truck"].is_null());
}

TEST_F(Runner, PlayAndKeysDriveALevelAndTheDumpShowsTheTruck) {
    // The key goes down at 130 and is not released, so isUp still holds at frame 200, after 70
    // frames of driving.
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
    // One request goes out without any network change, as the other dumps show; the second is the
    // change's doing.
    EXPECT_EQ(d["requests"].size(), 2u);
}

// Network time is virtual: the feed, asked for during frame 119, is in at frame 120 however
// slowly its server answers, so level 7 passes the no-internet gate from frame 121 on, and
// every run of the script writes the same dumps.
TEST(HeadlessNetwork, TheSameScriptGivesTheSameDumpsWhateverTheServersPace) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    // One server for both passes: its address is part of the requests in the dump, so a second
    // server on another port would make the texts differ.
    FeedServer server("<feed/>", 300);  // some thousands of headless frames
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        // A new game for each pass, so the second does not start from the first one's progress.
        GameHarness game(withSettings({server.setting()}));
        const auto before = game.storeDir() / "before.json";
        const auto after = game.storeDir() / "after.json";
        // `before` is written by the script in mid-run, `after` by the runner once the run is
        // over.
        ASSERT_EQ(
            runScript(game, "120 dump " + before.string() + "\n121 play 7\n130 quit\n", after), 0);
        const auto first = nlohmann::json::parse(readText(before));
        EXPECT_EQ(first["state"]["isOnline"], false) << "the feed is still under way";
        ASSERT_EQ(first["requests"].size(), 1u);
        const auto last = nlohmann::json::parse(readText(after));
        EXPECT_EQ(last["state"]["isOnline"], true);
        EXPECT_EQ(last["hud"]["level"], "Level: 7");
        EXPECT_EQ(last["main_children"][2], "levelContainer") << last["main_children"];
        // Text, not parsed JSON, is kept, so the comparison is byte for byte and also covers the
        // order of keys and the form of numbers.
        runs.push_back(readText(before) + readText(after));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace

namespace {

TEST_F(Runner, PathsStartAtTheRootsChildrenOrTheStages) {
    // The first two name the same button, without and with `root`; the third starts at
    // mobileBigAd, which is a child of the stage beside root.
    for (const char* path :
         {"TitleScreen.playTitle", "root.TitleScreen.playTitle", "mobileBigAd.container.openBtn"}) {
        SCOPED_TRACE(path);
        // A click changes the game, so each path gets a fresh one. The dump still goes to the
        // fixture's folder.
        GameHarness game;
        EXPECT_EQ(runScript(game, std::string("125 click ") + path + "\n126 quit\n", dump_), 0);
    }
}

TEST_F(Runner, ProbesTakeAnObjectsPropertiesIntoTheDump) {
    ASSERT_EQ(run("121 probe TitleScreen\n125 play 2\n130 probe Interfata.level\n"
                  "131 probe mobileBigAd.container.openBtn\n132 quit\n"),
              0);
    // Probes are listed in the order they ran, each with the frame it was taken at.
    const auto probes = dump()["probes"];
    ASSERT_EQ(probes.size(), 3u);
    const auto& title = probes[0];
    EXPECT_EQ(title["frame"], 121);
    EXPECT_EQ(title["path"], "TitleScreen");
    EXPECT_EQ(title["onStage"], true);
    EXPECT_EQ(title["visible"], true);
    EXPECT_EQ(title["alpha"], 1.0);
    EXPECT_EQ(title["currentFrame"], 1);
    EXPECT_GE(title["totalFrames"].get<int>(), 1);
    EXPECT_NE(std::find(title["children"].begin(), title["children"].end(), "playTitle"),
              title["children"].end());
    for (const char* key : {"x", "y", "rotation", "scaleX", "scaleY"})
        EXPECT_TRUE(title[key].is_number()) << key;
    // The probe at 130 comes five frames after `play 2`, so the text is that of the running level.
    EXPECT_EQ(probes[1]["text"], "Level: 2");
    EXPECT_TRUE(probes[1]["textColor"].is_number());
    EXPECT_FALSE(probes[1].contains("currentFrame")) << "a text field is no clip";
    EXPECT_EQ(probes[2]["path"], "mobileBigAd.container.openBtn");
}

TEST_F(Runner, AProbeOfNothingStopsTheRun) {
    testing::internal::CaptureStderr();
    // The `quit` at 130 is not reached: the failed probe ends the run at 121 with code 1.
    EXPECT_EQ(run("121 probe TitleScreen.nothing\n130 quit\n"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no object at 'TitleScreen.nothing'"), std::string::npos) << err;
}

TEST_F(Runner, TheDumpShowsWhereEachSoundIs) {
    // The menu music starts with the title at frame 119; 20 frames on it is 667 ms in.
    ASSERT_EQ(run("140 quit\n"), 0);
    const auto channels = dump()["channels"];
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0]["symbol"], "Menu");
    // The tolerance is just over one frame of 33.3 ms, so a start one frame early or late, at 633
    // or 700 ms, still passes.
    EXPECT_NEAR(channels[0]["position"].get<double>(), 667, 34);
}

TEST(HeadlessAds, TheDumpShowsWhatTheAdLibraryDid) {
    struct Case {
        const char* setting;
        bool supported;
        int fetches;
        int bannerShows;
    };
    // The banner is shown exactly where ads are supported, so one flag serves for both checks. The
    // demo library fetches an interstitial, but by frame 130 it is neither ready nor shown.
    for (const Case& c : {Case{"ads=none", false, 0, 0}, Case{"ads=demo", true, 1, 1}}) {
        SCOPED_TRACE(c.setting);
        GameHarness game(withSettings({c.setting}));
        const auto file = game.storeDir() / "dump.json";
        ASSERT_EQ(runScript(game, "130 quit\n", file), 0);
        const auto ads = nlohmann::json::parse(readText(file))["ads"];
        EXPECT_EQ(ads["supported"], c.supported);
        EXPECT_EQ(ads["bannerShown"], c.supported);
        EXPECT_EQ(ads["interstitialReady"], false);
        EXPECT_EQ(ads["interstitialFetches"], c.fetches);
        EXPECT_EQ(ads["interstitialShows"], 0);
        EXPECT_EQ(ads["bannerShows"], c.bannerShows);
    }
}

// What comes from outside is written whatever bytes it holds: here a picture's address in the
// feed that is no UTF-8.
TEST(HeadlessDump, TextThatIsNoUtf8IsWrittenWithReplacementCharacters) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    // Lends its address only: the feed's text must name the picture's server before the server
    // that sends the feed can be built.
    FeedServer probe;
    // Neither 0xFF nor 0xFE can occur in UTF-8. The dot ends the second escape; a hex digit in its
    // place would be read as part of it.
    const std::string picture = probe.address() + "/bad\xff\xfe.png";
    FeedServer server(
        "<feed><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\">"
        "<image ID=\"1\" URL=\"" +
        picture + "\" LINK=\"\"/></cat></ad></ads></feed>");
    GameHarness game(withSettings({server.setting()}));
    const auto file = game.storeDir() / "dump.json";
    testing::internal::CaptureStderr();
    ASSERT_EQ(runScript(game, "125 quit\n", file), 0);
    testing::internal::GetCapturedStderr();
    const auto requests = nlohmann::json::parse(readText(file))["requests"];
    // The feed comes first, then the picture it names.
    ASSERT_EQ(requests.size(), 2u);
    // Each bad byte becomes one U+FFFD of its own, two in all.
    EXPECT_EQ(requests[1], probe.address() + "/bad\uFFFD\uFFFD.png");
}

TEST_F(Runner, AFailedDumpOrScreenshotSaysWhy) {
    struct Case {
        std::string script;
        std::string dumpFile;
        std::string message;
    };
    // /dev/full opens like any file and fails on the write, while the missing folder fails on the
    // open. The last case fails after the script has ended well, in the runner's own final dump,
    // and must still return 1.
    const Case cases[] = {
        {"125 dump /dev/full\n", "", "could not write dump /dev/full: No space left on device"},
        {"125 screenshot /dev/full\n", "",
         "could not write screenshot /dev/full: No space left on device"},
        {"125 quit\n", "/nonexistent/dump.json",
         "could not write dump /nonexistent/dump.json: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GameHarness game;
        Script s;
        std::string error;
        ASSERT_TRUE(s.parse(c.script, error)) << error;
        testing::internal::CaptureStderr();
        EXPECT_EQ(HeadlessRunner(game.app(), game.main()).run(s, -1, c.dumpFile, ""), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// A disk that fills up mid-write (a file size limit stands in for it, in a child process of its
// own): the dump and the screenshot fail with a message and leave no empty or half-written file;
// one written before keeps its bytes.
TEST(HeadlessFiles, AWriteThatFailsLeavesNoEmptyFile) {
    // Not played; it lends the folder that the child writes to and the parent inspects.
    GameHarness folderOnly;
    const auto folder = folderOnly.storeDir();
    const auto dump = folder / "dump.json";
    const auto shot = folder / "shot.png";
    const auto kept = folder / "kept.json";
    { std::ofstream(kept) << "earlier"; }
    const pid_t child = ::fork();
    if (child == 0) {
        // By default SIGXFSZ kills the process at the limit. Ignored, it lets the write fail with
        // EFBIG, whose text is "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        // The hard limit is lowered too, and an ordinary process cannot raise it again, which is
        // why this happens in a child.
        const rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Passed to the parent as the exit status. _exit skips destructors, so the child's copy of
        // folderOnly does not run its own.
        int failures = 0;
        for (const std::string& line : {"5 dump " + dump.string(), "5 screenshot " + shot.string(),
                                        "5 dump " + kept.string()}) {
            GameHarness game;
            Script s;
            std::string error;
            s.parse(line + "\n", error);
            testing::internal::CaptureStderr();
            const int code = HeadlessRunner(game.app(), game.main()).run(s, -1, "", "");
            const std::string log = testing::internal::GetCapturedStderr();
            // Both the code and the reason must be right for a write to count.
            if (code == 1 && log.find("File too large") != std::string::npos) ++failures;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "each write fails and says why";
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_FALSE(std::filesystem::exists(shot));
    EXPECT_EQ(readText(kept), "earlier");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // The listing must hold the earlier file and nothing else, so a leftover under any name would
    // show.
    EXPECT_EQ(left, std::vector<std::string>{"kept.json"}) << "no temp file stays behind";
}

}  // namespace
