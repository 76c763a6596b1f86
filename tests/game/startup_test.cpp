// Start-up: screen geometry, the preloader's pace, the title and the one-time set-up, the
// screen stack and the saved progress read at start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/Services.h"
#include "engine/net/Http.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace {

// One screen in device pixels with the two whole numbers expected from it: the stage width in
// design units and the left edge's distance from the 700-unit layout.
struct GeometryCase {
    int32_t w, h, widthScale, offset;
};

// Carries no state of its own; it lets the one test below run once for each GeometryCase.
class ResizeTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ResizeTest, MeasuresTheScreenInDesignUnits) {
    const auto& c = GetParam();
    // The size has to be in the config before the harness is built: no frame is run, so the values
    // checked come from start-up alone.
    GameHarness::Config config;
    config.screenWidth = c.w;
    config.screenHeight = c.h;
    GameHarness game(config);
    EXPECT_EQ(SharedState::STAGEWIDTHScale, c.widthScale);
    EXPECT_EQ(SharedState::STAGEOFFSETTO0, c.offset);
}

// The longer side counts as the width and the shorter one is 525 units, so 1080x1920 gives the
// same as 1920x1080. 1920 / 1080 * 525 = 933.3 is cut to 933, then (700 - 933) / 2 = -116.5 is cut
// toward zero to -116. The offset comes from the width already cut: 1280x1024 gives 656.25, so 656
// and 22, where the uncut width would give 21. Screens narrower than 4:3 get a positive offset.
INSTANTIATE_TEST_SUITE_P(
    Screens, ResizeTest,
    ::testing::Values(GeometryCase{1920, 1080, 933, -116}, GeometryCase{1280, 720, 933, -116},
                      GeometryCase{1080, 1920, 933, -116},  // portrait
                      GeometryCase{854, 480, 934, -117}, GeometryCase{800, 480, 875, -87},
                      GeometryCase{1280, 800, 840, -70}, GeometryCase{960, 640, 787, -43},
                      GeometryCase{1024, 768, 700, 0}, GeometryCase{2048, 1536, 700, 0},
                      GeometryCase{2960, 1440, 1079, -189}, GeometryCase{2400, 1080, 1166, -233},
                      GeometryCase{1000, 1000, 525, 87}, GeometryCase{1280, 1024, 656, 22}));

// Returns how many ticks were needed, counted from the call. The screen is looked at before each
// tick, so a title already showing gives 0, and one that needs `limit` ticks or more gives -1,
// which no expected count can match.
int64_t framesToTitle(GameHarness& game, int64_t limit = 400) {
    for (int64_t f = 0; f < limit; ++f) {
        if (game.screen(GameHarness::Screen::Title)) return f;
        game.app().tick();
    }
    return -1;
}

// The timed value grows by 97.5 / 117, or 5/6, an update. Update 118 brings it to 98.3 and the bar
// to frame 99; updates 119 and 120 take the root clip to frames 2 and 3, and the title shows on
// the last.
TEST(Preloader, TitleComesAtTheHundredAndTwentiethFrame) {
    GameHarness game;
    auto bar = game.preloaderScreen()->child<engine::MovieClip>("preloaderBar");
    ASSERT_TRUE(bar);
    // The bar clip must own a frame 99, or it could not reach the frame that lets the root clip go
    // on.
    EXPECT_GE(bar->totalFrames(), 99);
    game.frames(1);
    EXPECT_FALSE(bar->visible) << "the preloader hides its bar";
    game.frames(116);  // 117 updates: the timed value is 97.5
    EXPECT_EQ(bar->currentFrame(), 98);
    EXPECT_EQ(game.rootClip().currentFrame(), 1);
    EXPECT_EQ(framesToTitle(game), 120 - 117);
    EXPECT_EQ(game.rootClip().currentFrame(), 3);
}

// With everything loaded, the timed value alone sets the pace, so the count is the same 120 as
// with no report at all.
TEST(Preloader, AFullLoadReportChangesNothing) {
    GameHarness game;
    game.app().run([&] {
        engine::ProgressEvent e(100, 100);
        game.rootClip().dispatchEvent(e);
    });
    EXPECT_EQ(framesToTitle(game), 120);
}

// The bar follows the smaller of the timed value and the loaded share. 100 of 200 bytes is 50
// percent, hence frame 50.
TEST(Preloader, AHalfLoadHoldsTheBarUntilTheLoadReportsMore) {
    GameHarness game;
    auto send = [&](double loaded) {
        game.app().run([&] {
            engine::ProgressEvent e(loaded, 200);
            game.rootClip().dispatchEvent(e);
        });
    };
    send(100);
    // At 5/6 an update, 300 frames take the timed value well past 100, so only the load can be
    // holding the bar here.
    game.frames(300);
    auto bar = game.preloaderScreen()->child<engine::MovieClip>("preloaderBar");
    EXPECT_EQ(bar->currentFrame(), 50);
    EXPECT_FALSE(game.screen(GameHarness::Screen::Title));
    // The timed value is long since full, so the bar jumps from 50 to 99 in one update instead of
    // walking there.
    send(200);
    EXPECT_EQ(framesToTitle(game), 3) << "one update to reach frame 99, then frames 2 and 3";
}

// A share of 0 out of 0 has no value. Taken as zero percent it would hold the bar for good, and
// framesToTitle would return -1.
TEST(Preloader, ALoadReportWithNoBytesCountsAsNoReport) {
    GameHarness game;
    game.app().run([&] {
        engine::ProgressEvent e(0, 0);
        game.rootClip().dispatchEvent(e);
    });
    EXPECT_EQ(framesToTitle(game), 120);
}

TEST(Title, FirstShowingSetsUpTheGameOnce) {
    GameHarness game;
    game.toTitle();
    GameHarness& m = game;
    EXPECT_EQ(SharedState::currentLevel, 1);
    EXPECT_EQ(m.root().selectableLevel, 1);
    // Trucks are counted in two ways: currentCar is an index from 0, selectableCar a number from
    // 1. One unlocked truck is therefore 0 and 1.
    EXPECT_EQ(SharedState::currentCar, 0);
    EXPECT_EQ(m.root().selectableCar, 1);
    EXPECT_EQ(m.firstTimePlay(), 1);
    EXPECT_TRUE(SharedState::soundOn);
    EXPECT_FALSE(m.done());
    EXPECT_EQ(m.result(), "undef");
    EXPECT_EQ(m.nointernetscreenStartLevel(), 4);
    EXPECT_EQ(m.levelDuration().size(), 48u);
    EXPECT_EQ(m.levelDuration()[17], 90000);
    EXPECT_EQ(SharedState::pretMasini, (std::vector<double>{1, 4, 7, 11, 15}));
    EXPECT_EQ(m.playerSpeed(), (std::vector<double>{40, 45, 50, 55, 60}));
    EXPECT_DOUBLE_EQ(m.timeStep(), 1.0 / 30.0);

    // The promotion clip sits above the root on the stage, its panel a real panel.
    auto& stage = game.app().stage();
    // An ASSERT, as the lines below index the children and would reach past the end if one were
    // absent.
    ASSERT_EQ(stage.numChildren(), 2);
    EXPECT_EQ(stage.getChildAt(0).get(), &m.rootClip());
    EXPECT_EQ(stage.getChildAt(1)->name, "mobileBigAd");
    ASSERT_TRUE(SharedState::bigAdContainer);
    EXPECT_TRUE(SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container"));

    // The menu track plays from its start at 0.3.
    auto playing = game.app().sound().playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].symbol, "Menu");
    EXPECT_DOUBLE_EQ(playing[0].volume, 0.3);
    for (const char* b : {"options", "playTitle", "moreg"})
        EXPECT_TRUE(m.screen(GameHarness::Screen::Title)
                        ->getChildByName(b)
                        ->hasListener(engine::EventType::CLICK, "buttonClick"))
            << b;
}

// The title screen is built anew at each showing, while the panel, the stage listeners, the music
// and the defaults belong to the first showing only. A repeat of that set-up would double the key
// handling or throw away the player's level.
TEST(Title, ShowingItAgainMakesNoSecondPanelAndNoSecondListener) {
    GameHarness game;
    game.toTitle();
    GameHarness& m = game;
    auto& stage = game.app().stage();
    auto firstPanel = SharedState::bigAdContainer;
    // Compared with itself later rather than with a fixed number, so a further key listener
    // elsewhere does not break this test.
    size_t keyListeners = stage.listenerCount(engine::EventType::KEY_DOWN);
    // Any value other than the default 1 would do; a second set-up would show by turning it back
    // to 1.
    SharedState::currentLevel = 7;  // not put back: the defaults are set once
    auto oldTitle = m.screen(GameHarness::Screen::Title);
    game.app().run([&] {
        m.clearScreens();
        m.show(GameHarness::Screen::Title);
    });
    EXPECT_NE(m.screen(GameHarness::Screen::Title), oldTitle);
    EXPECT_EQ(m.rootClip().numChildren(), 1);
    EXPECT_EQ(SharedState::bigAdContainer, firstPanel);
    EXPECT_EQ(stage.numChildren(), 2);
    EXPECT_EQ(stage.listenerCount(engine::EventType::KEY_DOWN), keyListeners);
    EXPECT_EQ(stage.listenerCount(engine::EventType::NETWORK_CHANGE), 1u);
    EXPECT_EQ(SharedState::currentLevel, 7);
    EXPECT_EQ(game.app().sound().playing().size(), 1u) << "the music plays on, once";
    EXPECT_TRUE(m.screen(GameHarness::Screen::Title)
                    ->getChildByName("playTitle")
                    ->hasListener(engine::EventType::CLICK, "buttonClick"));
}

TEST(Title, MoreGamesOpensTheStoreSearchForThePublisher) {
    GameHarness game;
    game.toTitle();
    ASSERT_TRUE(game.click("root.TitleScreen.moreg"));
    EXPECT_EQ(game.app().urls().opened(),
              (std::vector<std::string>{"market://search?q=pub:VellamuntGames"}));
}

TEST(Title, ANetworkChangeFetchesTheFeedAgain) {
    GameHarness game;
    game.toTitle();
    game.frames(5);
    auto panel = SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container");
    size_t before = game.app().http().requested().size();
    // Makes sure a first fetch has taken place, so that the one counted below is a repeat.
    EXPECT_GE(before, 1u);
    game.app().networkChanged();
    EXPECT_FALSE(panel->isOnline);
    EXPECT_EQ(game.app().http().requested().size(), before + 1);
    // The match ends at the question mark, which leaves the query free to vary.
    EXPECT_NE(game.app().http().requested().back().find("/reclm/mobilegames.xml?"),
              std::string::npos);
}

TEST(ScreenStack, AddStageNamesAndStacksAndClearingKeepsThePanel) {
    GameHarness game;
    game.toTitle();
    GameHarness& m = game;
    std::shared_ptr<engine::MovieClip> a, b;
    game.app().run([&] {
        a = m.open("NoInternetScreen");
        b = m.open("ScreenControl");
    });
    EXPECT_EQ(a->name, "NoInternetScreen");
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 0);
    // 525 is the full design height, so this screen's origin lies on the bottom edge, while
    // NoInternetScreen starts at the top left corner.
    EXPECT_EQ(b->y, 525);
    // The last child is drawn on top, so the screen opened last covers the others.
    EXPECT_EQ(m.rootClip().getChildAt(m.rootClip().numChildren() - 1), b);
    std::vector<std::string> removed;
    // Each listener copies its clip's name, since the loop variable is gone by the time the event
    // fires. The list then shows that each screen leaves once, in the order it was opened.
    for (auto& c : m.rootClip().children())
        c->addEventListener(engine::EventType::REMOVED_FROM_STAGE, "t",
                            [&removed, n = c->name](engine::Event&) { removed.push_back(n); });
    game.app().run([&] { m.clearScreens(); });
    EXPECT_EQ(m.rootClip().numChildren(), 0);
    EXPECT_EQ(removed,
              (std::vector<std::string>{"TitleScreen", "NoInternetScreen", "ScreenControl"}));
    // The panel is a child of the stage and not of the root clip, which is why clearing the
    // screens does not touch it.
    EXPECT_EQ(game.app().stage().getChildAt(1)->name, "mobileBigAd");
}

TEST(RunReset, EveryLevelStartPutsTheRunFlagsBack) {
    GameHarness game;
    game.toTitle();
    GameHarness& m = game;
    SharedState::currentCar = 0;
    // The run object comes from playGame, so it can be fetched only after this call.
    game.app().run([&] { m.root().playGame(1); });
    LevelRun& run = *game.run();
    // Everything from here to the call is set to a value that a fresh run does not have. dieTime,
    // result and controlPress are set too because the reset must leave them alone, as the last
    // three checks show.
    GameHarness::dieTime() = 3;
    m.result() = "win";
    m.controlPress() = true;
    SharedState::isUp = run.fall = true;
    run.fallNr = 3;
    m.spacePress() = true;
    m.initiateEveryTime();
    EXPECT_EQ(m.firstTimePlay(), 0);
    EXPECT_FALSE(SharedState::isUp || run.fall || m.spacePress() || GameHarness::gameStartedLast());
    EXPECT_TRUE(SharedState::gameStarted && m.notStarted() && m.canShowResults() &&
                m.canShowInterstitial());
    EXPECT_EQ(run.fallNr, 1);
    EXPECT_EQ(m.timeBeforEndScreen(), 30);
    // The rectangle goes back to fixed parts of the design screen: 933 / 3.5 = 266.57 across, and
    // 262.5 down, half of 525.
    EXPECT_NEAR(run.dreptunghi.x, 933 / 3.5, 1e-9);
    EXPECT_EQ(run.dreptunghi.y, 262.5);
    EXPECT_EQ(GameHarness::dieTime(), 3);
    EXPECT_EQ(m.result(), "win");
    EXPECT_TRUE(m.controlPress());
}

// A store folder of this test process alone: suites run side by side on one machine.
std::filesystem::path storeFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

// Replaces any file already there. The stream is a temporary that closes at the end of its
// statement, so the text is on disk before a harness reads it.
void writeStore(const std::filesystem::path& dir, const std::string& text) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "VellamuntProgress.json") << text;
}

// A key absent from the file keeps its default: currentLevel stays 1 although selectableLevel is
// read as 6.
TEST(SavedProgress, AStoreWithSomeKeysChangesOnlyThose) {
    auto dir = storeFolder("vellamunt-partial-store");
    std::filesystem::remove_all(dir);
    writeStore(dir, R"({"soundOn": false, "selectableLevel": 6, "unlockAll": true})");
    {
        GameHarness::Config c;
        c.storeDir = dir;
        // Each capture has to be ended by its Get call before another can start. The text is
        // dropped here, which only keeps it out of the test log.
        testing::internal::CaptureStderr();
        GameHarness game(c);
        game.toTitle();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(SharedState::soundOn);
        EXPECT_EQ(game.root().selectableLevel, 6);
        EXPECT_EQ(SharedState::currentLevel, 1);
        EXPECT_EQ(game.firstTimePlay(), 1);
        EXPECT_TRUE(game.app().sound().playing().empty()) << "a silent title";

        // A save writes the game's seven keys and drops what else the file held.
        game.save();
        std::ifstream in(dir / "VellamuntProgress.json");
        const auto saved = nlohmann::json::parse(in);
        std::vector<std::string> keys;
        for (auto it = saved.begin(); it != saved.end(); ++it) keys.push_back(it.key());
        // The parsed object holds its keys in alphabetical order, so this list is sorted and says
        // nothing of the order in the file.
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"currentCar", "currentLevel", "done", "firstTimePlay",
                                            "selectableCar", "selectableLevel", "soundOn"}));
    }
    std::filesystem::remove_all(dir);
}

TEST(SavedProgress, SaveWritesEverythingAndACorruptStoreStartsFresh) {
    auto dir = storeFolder("vellamunt-corrupt-store");
    std::filesystem::remove_all(dir);
    // The text breaks off inside a key. The readable part is not used either: currentLevel comes
    // out as 1 and not 3.
    writeStore(dir, R"({"currentLevel": 3, "sel)");
    // Shared by both harnesses below, so the second start reads what the first one saved. Each has
    // its own scope because they work on the same static SharedState fields and should not
    // overlap.
    GameHarness::Config c;
    c.storeDir = dir;
    {
        testing::internal::CaptureStderr();
        GameHarness game(c);
        game.toTitle();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("VellamuntProgress"), std::string::npos) << err;
        EXPECT_EQ(SharedState::currentLevel, 1);
        EXPECT_TRUE(std::filesystem::exists(dir / "VellamuntProgress.json.corrupt"));
        SharedState::currentLevel = 4;
        game.root().selectableLevel = 4;
        game.done() = true;
        game.save();
    }
    {
        GameHarness game(c);
        game.toTitle();
        EXPECT_EQ(SharedState::currentLevel, 4);
        EXPECT_TRUE(game.done());
    }
    std::filesystem::remove_all(dir);
}

// A fraction just below zero is cut toward zero as it is read; what goes back into the file is
// a plain 0, not the "-0.0" of a negative zero.
TEST(SavedProgress, AStoredFractionBelowZeroIsSavedBackAsZero) {
    auto dir = storeFolder("vellamunt-negative-zero-store");
    std::filesystem::remove_all(dir);
    writeStore(dir, R"({"currentCar": -0.5, "selectableCar": 2})");
    {
        GameHarness::Config c;
        c.storeDir = dir;
        GameHarness game(c);
        game.toTitle();
        EXPECT_EQ(SharedState::currentCar, 0);
        // The comparison above cannot tell the two zeros apart, as -0.0 equals 0, so the sign bit
        // is checked by itself.
        EXPECT_FALSE(std::signbit(SharedState::currentCar)) << "a dump would show -0.0";
        game.save();
    }
    std::ifstream in(dir / "VellamuntProgress.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("-0"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\"currentCar\": 0"), std::string::npos) << text.str();
    std::filesystem::remove_all(dir);
}

// Stored progress is brought into the ranges Save writes: at every edge and past it, fractions
// cut toward zero, the current level and truck within what is unlocked.
TEST(SavedProgress, StoredValuesAtAndPastEveryEdgeAreBroughtIntoRange) {
    struct Case {
        const char* stored;
        // The values expected after loading, not the stored ones.
        double selectableLevel, currentLevel, selectableCar, currentCar;
    };
    // Cutting comes before the limits: 0.5 becomes 0 and is then raised to 1. Levels run from 1 to
    // 18 and selectableCar from 1 to 5; currentLevel may not pass selectableLevel, nor currentCar
    // selectableCar - 1. So level 9 with 6 unlocked becomes 6, and truck 3 with 2 unlocked becomes
    // 1. The 1e300 values lie far outside any integer type, so they must be limited as doubles
    // before any conversion.
    const Case cases[] = {
        {R"({"selectableLevel": 1, "currentLevel": 1, "selectableCar": 1, "currentCar": 0})", 1, 1,
         1, 0},
        {R"({"selectableLevel": 18, "currentLevel": 18, "selectableCar": 5, "currentCar": 4})", 18,
         18, 5, 4},
        {R"({"selectableLevel": 0, "currentLevel": 0, "selectableCar": 0, "currentCar": -1})", 1, 1,
         1, 0},
        {R"({"selectableLevel": 19, "currentLevel": 19, "selectableCar": 6, "currentCar": 5})", 18,
         18, 5, 4},
        {R"({"selectableLevel": -7, "currentLevel": 1e300, "selectableCar": -1e300})", 1, 1, 1, 0},
        {R"({"selectableLevel": 6, "currentLevel": 9, "selectableCar": 2, "currentCar": 3})", 6, 6,
         2, 1},
        {R"({"selectableLevel": 7.9, "currentLevel": 6.99, "selectableCar": 3.5, "currentCar": 2.7})",
         7, 6, 3, 2},
        {R"({"selectableLevel": 0.5, "currentLevel": -0.5, "selectableCar": 1.9, "currentCar": 0.9})",
         1, 1, 1, 0},
    };
    const auto dir = storeFolder("vellamunt-range-store");
    for (const Case& c : cases) {
        // Adds the stored text to a failure message, which otherwise would not tell which case was
        // running.
        SCOPED_TRACE(c.stored);
        // Every case starts from an empty folder, so nothing left by the case before can be read.
        std::filesystem::remove_all(dir);
        writeStore(dir, c.stored);
        GameHarness::Config config;
        config.storeDir = dir;
        GameHarness game(config);
        game.toTitle();
        EXPECT_EQ(game.root().selectableLevel, c.selectableLevel);
        EXPECT_EQ(SharedState::currentLevel, c.currentLevel);
        EXPECT_EQ(game.root().selectableCar, c.selectableCar);
        EXPECT_EQ(SharedState::currentCar, c.currentCar);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
