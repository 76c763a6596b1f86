// The command line, the settings and what the game is started with.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/LaunchOptions.h"
#include "app/Script.h"
#include "code/GameSettings.h"
#include "engine/ads/DemoAds.h"
#include "engine/sdl/SdlFrontEnd.h"
#include "engine/store/Store.h"
#include "harness/GameHarness.h"
#include "root/SharedState.h"
#include "support/GameProcess.h"

// Checks how arguments and settings turn into a running game, at three depths. Some tests call
// CommandLine and LaunchOptions directly and read the error or the captured stderr; others build a
// GameHarness in this process; the rest start the real program through GameProcess and judge its
// exit code, its log and the files it leaves. Runs of the real program work in a TempDir and pass
// kNoFeed, and where needed an environment map points the player's data, the temp folder or the
// assets into that folder too. `environ` is declared for handing this process's environment to
// Xvfb.
extern char** environ;

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

CommandLine parse(std::vector<std::string> args) {
    // Stands where a program's own name does, so the arguments begin at index 1.
    args.insert(args.begin(), "vellamunt");
    std::vector<char*> argv;
    // The pointers lead into `args`, which is gone on return, so the CommandLine must hold copies
    // of what it keeps.
    for (auto& a : args) argv.push_back(a.data());
    return CommandLine::parse(int(argv.size()), argv.data());
}

// A file that cannot be opened reads as an empty string, so a missing one shows up as a failed
// comparison or a JSON parse error.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// No run of the real game reaches outside this machine: a local port nobody listens on.
constexpr const char* kNoFeed = "feedServer=http://127.0.0.1:9";

// A folder of the test's own, gone with it.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) {
        // The process id keeps test programs running side by side apart; within one program the
        // names must differ.
        path = std::filesystem::temp_directory_path() /
               ("vm-" + name + "-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left after a crash.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // A copy of a TempDir would delete the folder when the copy goes, so it is to be kept as one
    // object, alive as long as its files are needed.
    ~TempDir() { std::filesystem::remove_all(path); }
};

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// An assets folder under `folder` for VELLAMUNT_ASSETS: the real art library, and copies of the
// level tables but `skipLevel`'s (0: none), for a test to put its own in.
std::filesystem::path assetsCopy(const std::filesystem::path& folder, int skipLevel = 0) {
    const auto assets = folder / "assets";
    std::filesystem::create_directories(assets / "levels");
    // A link is enough for what is only read. Removing the folder afterwards deletes the link and
    // not the art library behind it, while the tables are copied so that a test can overwrite one
    // without changing the real file.
    std::filesystem::create_directory_symlink(std::filesystem::path(VM_ASSET_DIR) / "library",
                                              assets / "library");
    for (int n = 1; n <= 18; ++n) {
        // With 3, say, level3.json is left out and its name is free: mkfifo fails where a file
        // already exists.
        if (n == skipLevel) continue;
        const std::string file = "level" + std::to_string(n) + ".json";
        std::filesystem::copy_file(std::filesystem::path(VM_ASSET_DIR) / "levels" / file,
                                   assets / "levels" / file);
    }
    return assets;
}

TEST(CommandLine, RefusesWhatItCannotDoAndSaysWhy) {
    // The sizes fall on either side of the range, and so do the frame counts. The options that
    // need --headless are tried one by one without it, and --set is tried as the last argument,
    // with nothing after it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--screen", "10x10"}, "--screen takes WIDTHxHEIGHT from 16x16 to 16384x16384"},
        {{"--screen", "20000x720"}, "from 16x16 to 16384x16384"},
        {{"--headless", "--frames", "9223372036854775807"}, "from 0 to 2147483647"},
        {{"--headless", "--frames", "-1"}, "from 0 to 2147483647"},
        {{"--script", "run.txt"}, "--script works only with --headless"},
        {{"--frames", "10"}, "--frames works only with --headless"},
        {{"--dump", "state.json"}, "--dump works only with --headless"},
        {{"--fullscreen", "--screenshot", "x.png"}, "--screenshot works only with --headless"},
        {{"--set"}, "--set needs a value"},
        {{"--windowed"}, "unknown option --windowed"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args.back());
        EXPECT_THAT(parse(args).error, HasSubstr(message));
    }
    // The upper bound itself is accepted.
    const CommandLine headless = parse({"--headless", "--frames", "2147483647", "--script", "s"});
    EXPECT_EQ(headless.error, "");
    EXPECT_EQ(headless.frames, 2147483647);
}

// --help and the README name every setting and every option the same way.
TEST(CommandLine, HelpAndReadmeNameEverySetting) {
    const std::string help = CommandLine::usage();
    // The README is looked for beside the assets folder.
    const std::string readme =
        readText(std::filesystem::path(VM_ASSET_DIR).parent_path() / "README.md");
    engine::Settings settings;
    GameSettings::addDefaults(settings);
    for (const auto& [key, value] : settings.all()) {
        SCOPED_TRACE(key);
        // The help must show the default as well as the key, so changing a default in GameSettings
        // means changing the help text. In the README the key in backticks is enough.
        EXPECT_THAT(help, HasSubstr(key + "=" + value));
        EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << "the README lacks it";
    }
    // This list is kept by hand, unlike the settings above: a new option is checked only once it
    // is added here.
    for (const char* option :
         {"--screen", "--fullscreen", "--store", "--settings", "--set", "--headless", "--frames",
          "--script", "--dump", "--screenshot", "--help", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_THAT(help, HasSubstr(option));
        EXPECT_NE(readme.find(option), std::string::npos) << "the README lacks it";
    }
    // The match is exact, down to the two spaces before the bracket.
    EXPECT_THAT(help, HasSubstr("deviceType=android  (android | ios)"));
}

// The README's sample script, run as printed.
TEST(CommandLine, TheReadmesScriptRuns) {
    std::istringstream readme(
        readText(std::filesystem::path(VM_ASSET_DIR).parent_path() / "README.md"));
    std::string script;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        // The order of the three tests keeps both markers out of the script: the end is tested
        // before a line is added, and the start after.
        if (line == "    EOF") break;
        // Drops the README's four-space code indent. Lines in the sample need at least those four
        // characters, as substr(4) throws on a shorter one.
        if (inside) script += line.substr(4) + "\n";
        if (line.find("cat > run.txt <<'EOF'") != std::string::npos) inside = true;
    }
    // Fails here if the README no longer has the line that opens the sample.
    ASSERT_FALSE(script.empty());
    Script parsed;
    std::string error;
    ASSERT_TRUE(parsed.parse(script, error)) << error;
    GameHarness game;
    const auto cwd = std::filesystem::current_path();
    // The sample names its output files without a folder, so they land in the current one. The old
    // folder is restored before the checks, so a failure does not leave later tests in the wrong
    // place.
    std::filesystem::current_path(game.storeDir());
    ::testing::internal::CaptureStderr();
    const int code = HeadlessRunner(game.app(), game.main()).run(parsed, -1, "", "");
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(code, 0) << log;
    EXPECT_TRUE(std::filesystem::exists(game.storeDir() / "state.json"));
    EXPECT_TRUE(std::filesystem::exists(game.storeDir() / "level1.png"));
}

TEST(Settings, DeviceTypeTakesOnlyThePlatformsTheGameKnows) {
    // Values are matched exactly, so an empty one and `IOS` are both refused. An unknown key and a
    // key without `=` fail as well, while feedServer takes an address that is no listed choice.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"deviceType=ios", true},      {"deviceType=android", true}, {"deviceType=windows", false},
        {"deviceType=", false},        {"deviceType=IOS", false},    {"noSuchSetting=1", false},
        {"feedServer=http://x", true}, {"feedServer", false},
    };
    for (const auto& [text, accepted] : cases) {
        SCOPED_TRACE(text);
        engine::Settings settings;
        ::testing::internal::CaptureStderr();
        const bool ok = LaunchOptions::loadSettings(parse({"--set", text}), settings);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, accepted) << log;
        // rfind with position 0 tests for a prefix. The message is looked for only in the refused
        // deviceType cases, as the other refusals have their own.
        if (text.rfind("deviceType=", 0) == 0 && !accepted) {
            EXPECT_THAT(log, HasSubstr("setting deviceType takes android or ios, not '"));
        }
    }
}

TEST(Settings, AMissingSettingsFileIsAnErrorAndABadLineIsSkipped) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("vm-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the stream, so the text is on disk before it is loaded.
        std::ofstream out(folder / "ok.txt");
        out << "# a comment\ndeviceType=ios\ndeviceType=windows\nfeedServer = http://a.test\n";
    }
    engine::Settings missing;
    ::testing::internal::CaptureStderr();
    // Unlike a bad line, a file that cannot be opened makes loading fail, with the system's reason
    // in the message.
    EXPECT_FALSE(
        LaunchOptions::loadSettings(parse({"--settings", (folder / "no.txt").string()}), missing));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("cannot read settings file " + (folder / "no.txt").string() +
                          ": cannot be opened (No such file or directory)"));

    engine::Settings read;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(
        LaunchOptions::loadSettings(parse({"--settings", (folder / "ok.txt").string()}), read));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("ok.txt:3: line skipped"));
    // The skipped line leaves the earlier value as it was.
    EXPECT_EQ(read.get("deviceType"), "ios");
    // The spaces around `=` are no part of the key or the value.
    EXPECT_EQ(read.get("feedServer"), "http://a.test");
    std::filesystem::remove_all(folder);
}

TEST(Settings, DeviceTypeIsTheBuildsPlatformFromTheStart) {
    GameHarness::Config config;
    config.settings = {"deviceType=ios", "ads=demo"};
    GameHarness game(config);
    // Checked before toTitle(), so the platform must be in place as soon as the harness is built.
    EXPECT_EQ(SharedState::TYPE_DEVICE, "ios");
    game.toTitle();
    // The cast gives null unless the ad library is the demo one, which `ads=demo` above asks for.
    auto* ads = dynamic_cast<engine::DemoAds*>(&game.app().ads());
    ASSERT_NE(ads, nullptr);
    // The keys must be the first thing the library is given, and they must be the iOS pair.
    EXPECT_EQ(ads->log().front(), "setKeys " + game.app().settings().get("adUnitIosBanner") + " " +
                                      game.app().settings().get("adUnitIosInterstitial"));
}

// A display made for the test: Xvfb tells the number it took through a pipe.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height) {
        int fds[2];
        // With no pipe the name stays empty, as it does when Xvfb cannot be started; the test
        // takes an empty name as its cue to skip.
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Puts the pipe's write end on descriptor 3 in the child, the number named after
        // -displayfd below.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten",
                                         "tcp",  "-screen",    "0", screen};
        // These point into `args`, which must not change before the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // posix_spawnp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        const bool started =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // This process has just closed its write end: otherwise the read below would wait for good
        // if Xvfb died without a word. At most 15 of the 16 zeroed bytes are filled, so the text
        // stays terminated for strcspn.
        char number[16] = {};
        // The read waits until Xvfb reports, which it does once it has a display to offer. A reply
        // of "99\n" becomes the name ":99".
        if (started && ::read(fds[0], number, sizeof number - 1) > 0) {
            name_ = ":" + std::string(number, std::strcspn(number, "\n"));
        }
        ::close(fds[0]);
    }
    ~VirtualDisplay() {
        // The test for zero matters: kill() with pid 0 would signal this process's whole group.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

// What SdlFrontEnd finds on that display, asked in a child process: the X11 driver's D-Bus
// connection keeps a little memory for good, which the leak checker would count against us.
std::optional<LaunchOptions::Size> fullScreenSizeOn(const std::string& display) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    // The variables are set in the child alone and before SDL is asked, so this process keeps its
    // own display.
    if (child == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        const auto size = engine::SdlFrontEnd::fullScreenSize();
        // Zeros stand for "no size found" and come back as nullopt below.
        const int32_t sides[2] = {size ? size->first : 0, size ? size->second : 0};
        const bool sent = ::write(fds[1], sides, sizeof sides) == ssize_t(sizeof sides);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    // With this process's write end closed, a child that dies early ends the read with 0 bytes
    // instead of leaving it waiting.
    int32_t sides[2] = {0, 0};
    const bool read = ::read(fds[0], sides, sizeof sides) == ssize_t(sizeof sides);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    // Covers a short read as well as a child that found no size.
    if (!read || sides[0] <= 0) return std::nullopt;
    return std::make_pair(sides[0], sides[1]);
}

// A 16:10 display gives 840 design units across with the left edge at -70, not the 16:9
// layout of the default --screen.
TEST(FullScreen, TheGameIsLaidOutForTheDisplaysSize) {
    VirtualDisplay display(1920, 1200);
    // A machine without Xvfb skips the test and does not fail it.
    if (display.name().empty()) GTEST_SKIP() << "no Xvfb to make a display with";
    const auto size = fullScreenSizeOn(display.name());
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, std::make_pair(1920, 1200));

    engine::Settings settings;
    GameSettings::addDefaults(settings);
    const auto full = LaunchOptions::make(parse({"--fullscreen"}), settings, ".", size);
    EXPECT_EQ(full.screenWidth, 1920);
    EXPECT_EQ(full.screenHeight, 1200);
    // The display's size is passed in here too and has to be ignored: --fullscreen alone uses it,
    // but not together with --headless.
    for (const auto& args : {std::vector<std::string>{}, {"--headless", "--fullscreen"}}) {
        const auto windowed = LaunchOptions::make(parse(args), settings, ".", size);
        EXPECT_EQ(windowed.screenWidth, 1280) << "--screen's size, in a window or headless";
        EXPECT_EQ(windowed.screenHeight, 720);
    }

    GameHarness::Config config;
    config.screenWidth = full.screenWidth;
    config.screenHeight = full.screenHeight;
    GameHarness game(config);
    EXPECT_EQ(SharedState::STAGEWIDTHScale, 840);
    EXPECT_EQ(SharedState::STAGEOFFSETTO0, -70);
}

// A headless run without --store plays on a store of its own: the player's progress is neither
// read (the run starts at level 1 with sound on) nor written by the script's save point (the
// sound switch), and the run's own store is gone when it exits.
TEST(HeadlessStore, WithoutStoreTheRunNeverTouchesThePlayersProgress) {
    TempDir home("home");
    // Three separate places, so whatever the run leaves behind can be told apart: the player's
    // data, the temp folder and the working folder.
    const auto dataHome = home.path / "data";
    const auto temp = home.path / "tmp";
    std::filesystem::create_directories(temp);
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    // The engine itself is asked for the path, with the variable set just for that call, so the
    // test follows the engine's rule for where progress is kept.
    const auto playersFile =
        std::filesystem::path(engine::defaultStoreFolder("Vellamunt", "Vellamunt")) /
        "VellamuntProgress.json";
    ::unsetenv("XDG_DATA_HOME");
    // Guards the write below: if the path were not under the test's folder, the file overwritten
    // could be a real player's.
    ASSERT_EQ(playersFile.string().rfind(dataHome.string(), 0), 0u) << playersFile;
    // The values differ from those of a fresh store, so reading this file by mistake would show in
    // the dump.
    const std::string progress =
        "{\"selectableLevel\": 5, \"currentLevel\": 3, \"soundOn\": false}\n";
    writeText(playersFile, progress);
    // There is no `quit`; the run ends by itself after the dump. The names are relative and
    // resolve in home.path, the working folder given to the process.
    writeText(home.path / "run.txt",
              "125 click TitleScreen.options\n126 click Options.instructionsSound\n"
              "127 dump state.json\n");
    const std::map<std::string, std::string> env = {{"HOME", home.path.string()},
                                                    {"XDG_DATA_HOME", dataHome.string()},
                                                    {"TMPDIR", temp.string()}};

    const auto run =
        GameProcess::run({"--headless", "--set", kNoFeed, "--script", "run.txt"}, env, home.path);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // Compared as text, so even rewriting the same values in another layout would fail.
    EXPECT_EQ(readText(playersFile), progress);
    const auto state = nlohmann::json::parse(readText(home.path / "state.json"))["state"];
    EXPECT_EQ(state["selectableLevel"], 1);
    // A fresh store starts with sound on and one click turns it off. Had the player's file been
    // read, with sound off, the same click would have turned it on.
    EXPECT_EQ(state["soundOn"], false) << "the switch turned the fresh store's sound off";
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << "the run's own store is left behind";

    // Given --store, that folder is the store, as before.
    const auto given = home.path / "given";
    // The same script again, now with a store named; the progress file must appear there.
    ASSERT_EQ(GameProcess::run({"--headless", "--set", kNoFeed, "--store", given.string(),
                                "--script", "run.txt"},
                               env, home.path)
                  .exitCode,
              0);
    EXPECT_TRUE(std::filesystem::exists(given / "VellamuntProgress.json"));
}

// Each setting that takes a few values refuses any other alike, naming them, and the game stops
// with exit code 2 before anything starts.
TEST(Settings, ASettingOfFewValuesRefusesAnyOtherAndStopsTheGame) {
    TempDir folder("refused");
    // An empty value counts as a wrong one and is quoted as ''.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ads=foo", "setting ads takes none or demo, not 'foo'"},
        {"ads=", "setting ads takes none or demo, not ''"},
        {"deviceType=windows", "setting deviceType takes android or ios, not 'windows'"},
    };
    for (const auto& [setting, message] : cases) {
        SCOPED_TRACE(setting);
        // One frame is asked for, so a game that wrongly started would end soon, with a code other
        // than 2.
        const auto run = GameProcess::run(
            {"--headless", "--frames", "1", "--set", kNoFeed, "--set", setting}, {}, folder.path);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.log, HasSubstr(message));
    }
}

// A folder, a device that never ends or a pipe nobody writes to, given where the game reads a
// file, is refused with a message at once: never read without end, never waited on. A font is
// replaced by the default one; the others stop the game.
TEST(FilesFromOutside, AFolderADeviceOrAPipeIsRefusedWithAMessage) {
    TempDir folder("files");
    const auto fifo = folder.path / "fifo";
    // Opening a pipe for reading normally waits for a writer, and this one has none.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Level 3 is left out of the copy so that a pipe can take its name.
    const auto assets = assetsCopy(folder.path, 3);
    ASSERT_EQ(::mkfifo((assets / "levels" / "level3.json").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int exitCode;
        std::string message;
    };
    const std::string dir = folder.path.string();
    // The exit code tells when the refusal came: 2 for a settings or script file, before the game
    // starts; 1 for a level table, met in mid-run; 0 for a font, where the run carries on.
    const std::vector<Case> cases = {
        {{"--settings", dir}, {}, 2, "settings file " + dir + ": is a folder"},
        {{"--settings", "/dev/zero"}, {}, 2, "/dev/zero: is not a regular file"},
        {{"--settings", fifo.string()}, {}, 2, "fifo: is not a regular file"},
        {{"--script", "/dev/zero"}, {}, 2, "cannot read script /dev/zero: is not a regular file"},
        {{"--script", fifo.string()}, {}, 2, "fifo: is not a regular file"},
        {{"--script", dir}, {}, 2, ": is a folder"},
        {{"--frames", "130", "--screenshot", "title.png", "--set", "fontBold=" + fifo.string()},
         {},
         0,
         "cannot load the font " + fifo.string() + ": it is not a regular file"},
        {{"--frames", "130", "--screenshot", "title.png", "--set", "fontBold=/dev/zero", "--set",
          "font=/dev/zero"},
         {},
         0,
         "cannot load the font /dev/zero: it is not a regular file"},
        {{"--script", "play3.txt"},
         {{"VELLAMUNT_ASSETS", assets.string()}},
         1,
         "level3.json: is not a regular file"},
    };
    writeText(folder.path / "play3.txt", "125 play 3\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"--headless", "--set", kNoFeed};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A game that waited or read without end would show here, against a limit of 20 seconds.
        const auto run = GameProcess::run(args, c.env, folder.path, std::chrono::seconds(20));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.log;
        EXPECT_THAT(run.log, HasSubstr(c.message));
    }
}

// A level's table is read when the level first starts. A bad one stops the game there as it
// would at start: the message names the file, the exit code is 1, and the progress the player
// had is saved, not lost. A level whose table is sound plays on as ever.
TEST(LevelTables, ABadTableStopsTheGameWhenItsLevelStartsAndKeepsTheProgress) {
    TempDir folder("bad-table");
    const auto assets = assetsCopy(folder.path);
    // Cut off in the middle of the first object, so it cannot parse. This replaces the copy, not
    // the real table.
    writeText(assets / "levels" / "level2.json", "[{\"name\": \"terrain\"");
    const auto store = folder.path / "store";
    const auto progressFile = store / "VellamuntProgress.json";
    // Written once, before both cases: the second starts from what the first left, which must
    // still be levels 5 and 1.
    writeText(progressFile, "{\"selectableLevel\": 5, \"currentLevel\": 1}\n");
    const std::map<std::string, std::string> env = {{"VELLAMUNT_ASSETS", assets.string()}};
    struct Case {
        std::string script;
        int exitCode;
        std::string message;  // on stderr; "" for none
    };
    // The first case shows that level 2's broken table does not trouble level 1.
    const std::vector<Case> cases = {
        {"125 play 1\n200 dump state.json\n", 0, ""},
        {"125 play 2\n200 dump state.json\n", 1,
         "vellamunt: level table " + (assets / "levels" / "level2.json").string() +
             ": is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        writeText(folder.path / "run.txt", c.script);
        const auto run = GameProcess::run(
            {"--headless", "--set", kNoFeed, "--store", store.string(), "--script", "run.txt"}, env,
            folder.path, std::chrono::seconds(30));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.log;
        if (c.message.empty())
            EXPECT_THAT(run.log, Not(HasSubstr("level table"))) << run.log;
        else
            EXPECT_THAT(run.log, HasSubstr(c.message));
        // Read after both outcomes, as the progress must survive the stop as well as the normal
        // end.
        const auto saved = nlohmann::json::parse(readText(progressFile));
        EXPECT_EQ(saved["selectableLevel"], 5) << saved.dump();
        EXPECT_EQ(saved["currentLevel"], 1) << "the level that could not start is not current";
        // The stop comes before the dump: the run ends at the frame the level failed to start.
        EXPECT_EQ(std::filesystem::exists(folder.path / "state.json"), c.exitCode == 0);
        // Cleared so that the next case cannot mistake this dump for its own.
        std::filesystem::remove(folder.path / "state.json");
    }
}

// A settings file is a few short lines: one line past 64 KiB means it is something else, and
// the game stops. A '#' after a space starts a comment; one inside a value (an address's part)
// does not.
TEST(Settings, ALongLineStopsTheFileAndACommentMayFollowAValue) {
    TempDir folder("settings-lines");
    // With the key and `=` the second line is 11 + 65536 = 65547 bytes long. The line before it is
    // valid, yet the file as a whole is refused.
    writeText(folder.path / "long.txt",
              "deviceType=ios\nsocialPage=" + std::string(64 * 1024, 'x') + "\n");
    engine::Settings refused;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LaunchOptions::loadSettings(
        parse({"--settings", (folder.path / "long.txt").string()}), refused));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("long.txt:2: a line over 65536 bytes"));

    // Comments after two spaces, after a tab and on an indented line of their own, and one `#`
    // inside an address that has to stay.
    writeText(folder.path / "comments.txt",
              "feedServer = http://a.test  # the test server\n"
              "socialPage=https://social.test/page#top\n"
              "\t# an indented comment\n"
              "deviceType=ios\t# the other platform\n");
    engine::Settings read;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(LaunchOptions::loadSettings(
        parse({"--settings", (folder.path / "comments.txt").string()}), read));
    // Silence shows that no line was skipped, the indented comment included.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read.get("feedServer"), "http://a.test");
    EXPECT_EQ(read.get("socialPage"), "https://social.test/page#top");
    EXPECT_EQ(read.get("deviceType"), "ios");
}

}  // namespace
