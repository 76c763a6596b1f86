// Start-up: screen geometry, the preloader's pace, the title and the one-time set-up, the
// screen stack and the saved progress read at start.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "code/Main.h"
#include "engine/app/Services.h"
#include "engine/net/Http.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"

namespace {

struct GeometryCase {
    int32_t w, h, widthScale, offset;
};

class ResizeTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ResizeTest, MeasuresTheScreenInDesignUnits) {
    const auto& c = GetParam();
    GameHarness::Config config;
    config.screenWidth = c.w;
    config.screenHeight = c.h;
    GameHarness game(config);
    EXPECT_EQ(Main::STAGEWIDTHScale, c.widthScale);
    EXPECT_EQ(Main::STAGEOFFSETTO0, c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ResizeTest,
    ::testing::Values(GeometryCase{1920, 1080, 933, -116}, GeometryCase{1280, 720, 933, -116},
                      GeometryCase{1080, 1920, 933, -116},  // portrait
                      GeometryCase{854, 480, 934, -117}, GeometryCase{800, 480, 875, -87},
                      GeometryCase{1280, 800, 840, -70}, GeometryCase{960, 640, 787, -43},
                      GeometryCase{1024, 768, 700, 0}, GeometryCase{2048, 1536, 700, 0},
                      GeometryCase{2960, 1440, 1079, -189}, GeometryCase{2400, 1080, 1166, -233},
                      GeometryCase{1000, 1000, 525, 87}, GeometryCase{1280, 1024, 656, 22}));

int64_t framesToTitle(GameHarness& game, int64_t limit = 400) {
    for (int64_t f = 0; f < limit; ++f) {
        if (game.main().titleScreen) return f;
        game.app().tick();
    }
    return -1;
}

TEST(Preloader, TitleComesAtTheHundredAndTwentiethFrame) {
    GameHarness game;
    auto bar = game.main().preloaderScreen->child<engine::MovieClip>("preloaderBar");
    ASSERT_TRUE(bar);
    EXPECT_GE(bar->totalFrames(), 99);
    game.frames(1);
    EXPECT_FALSE(bar->visible) << "the preloader hides its bar";
    game.frames(116);  // 117 updates: the timed value is 97.5
    EXPECT_EQ(bar->currentFrame(), 98);
    EXPECT_EQ(game.main().currentFrame(), 1);
    EXPECT_EQ(framesToTitle(game), 120 - 117);
    EXPECT_EQ(game.main().currentFrame(), 3);
}

TEST(Preloader, AFullLoadReportChangesNothing) {
    GameHarness game;
    game.app().run([&] {
        engine::ProgressEvent e(100, 100);
        game.main().dispatchEvent(e);
    });
    EXPECT_EQ(framesToTitle(game), 120);
}

TEST(Preloader, AHalfLoadHoldsTheBarUntilTheLoadReportsMore) {
    GameHarness game;
    auto send = [&](double loaded) {
        game.app().run([&] {
            engine::ProgressEvent e(loaded, 200);
            game.main().dispatchEvent(e);
        });
    };
    send(100);
    game.frames(300);
    auto bar = game.main().preloaderScreen->child<engine::MovieClip>("preloaderBar");
    EXPECT_EQ(bar->currentFrame(), 50);
    EXPECT_FALSE(game.main().titleScreen);
    send(200);
    EXPECT_EQ(framesToTitle(game), 3) << "one update to reach frame 99, then frames 2 and 3";
}

TEST(Preloader, ALoadReportWithNoBytesCountsAsNoReport) {
    GameHarness game;
    game.app().run([&] {
        engine::ProgressEvent e(0, 0);
        game.main().dispatchEvent(e);
    });
    EXPECT_EQ(framesToTitle(game), 120);
}

TEST(Title, FirstShowingSetsUpTheGameOnce) {
    GameHarness game;
    game.toTitle();
    Main& m = game.main();
    EXPECT_EQ(Main::currentLevel, 1);
    EXPECT_EQ(m.selectableLevel, 1);
    EXPECT_EQ(Main::currentCar, 0);
    EXPECT_EQ(m.selectableCar, 1);
    EXPECT_EQ(m.firstTimePlay, 1);
    EXPECT_TRUE(Main::soundOn);
    EXPECT_FALSE(m.done);
    EXPECT_EQ(m.result, "undef");
    EXPECT_EQ(m.nointernetscreenStartLevel, 4);
    EXPECT_EQ(m.levelDuration.size(), 48u);
    EXPECT_EQ(m.levelDuration[17], 90000);
    EXPECT_EQ(Main::pretMasini, (std::vector<double>{1, 4, 7, 11, 15}));
    EXPECT_EQ(m.playerSpeed, (std::vector<double>{40, 45, 50, 55, 60}));
    EXPECT_DOUBLE_EQ(m.timeStep, 1.0 / 30.0);

    // The promotion clip sits above the root on the stage, its panel a real panel.
    auto& stage = game.app().stage();
    ASSERT_EQ(stage.numChildren(), 2);
    EXPECT_EQ(stage.getChildAt(0).get(), &m);
    EXPECT_EQ(stage.getChildAt(1)->name, "mobileBigAd");
    ASSERT_TRUE(Main::bigAdContainer);
    EXPECT_TRUE(Main::bigAdContainer->child<BigAdContainerHolder_133>("container"));

    // The menu track plays from its start at 0.3.
    auto playing = game.app().sound().playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].symbol, "Menu");
    EXPECT_DOUBLE_EQ(playing[0].volume, 0.3);
    for (const char* b : {"options", "playTitle", "moreg"})
        EXPECT_TRUE(
            m.titleScreen->getChildByName(b)->hasListener(engine::EventType::CLICK, "buttonClick"))
            << b;
}

TEST(Title, ShowingItAgainMakesNoSecondPanelAndNoSecondListener) {
    GameHarness game;
    game.toTitle();
    Main& m = game.main();
    auto& stage = game.app().stage();
    auto firstPanel = Main::bigAdContainer;
    size_t keyListeners = stage.listenerCount(engine::EventType::KEY_DOWN);
    Main::currentLevel = 7;  // not put back: the defaults are set once
    auto oldTitle = m.titleScreen;
    game.app().run([&] {
        m.removeAllChilds(m);
        m.showTitle(false);
    });
    EXPECT_NE(m.titleScreen, oldTitle);
    EXPECT_EQ(m.numChildren(), 1);
    EXPECT_EQ(Main::bigAdContainer, firstPanel);
    EXPECT_EQ(stage.numChildren(), 2);
    EXPECT_EQ(stage.listenerCount(engine::EventType::KEY_DOWN), keyListeners);
    EXPECT_EQ(stage.listenerCount(engine::EventType::NETWORK_CHANGE), 1u);
    EXPECT_EQ(Main::currentLevel, 7);
    EXPECT_EQ(game.app().sound().playing().size(), 1u) << "the music plays on, once";
    EXPECT_TRUE(m.titleScreen->getChildByName("playTitle")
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
    auto panel = Main::bigAdContainer->child<BigAdContainerHolder_133>("container");
    size_t before = game.app().http().requested().size();
    EXPECT_GE(before, 1u);
    game.app().networkChanged();
    EXPECT_FALSE(panel->isOnline);
    EXPECT_EQ(game.app().http().requested().size(), before + 1);
    EXPECT_NE(game.app().http().requested().back().find("/reclm/mobilegames.xml?"),
              std::string::npos);
}

TEST(ScreenStack, AddStageNamesAndStacksAndClearingKeepsThePanel) {
    GameHarness game;
    game.toTitle();
    Main& m = game.main();
    std::shared_ptr<engine::MovieClip> a, b;
    game.app().run([&] {
        a = m.addStage("NoInternetScreen");
        b = m.addStage("ScreenControl");
    });
    EXPECT_EQ(a->name, "NoInternetScreen");
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 0);
    EXPECT_EQ(b->y, 525);
    EXPECT_EQ(m.getChildAt(m.numChildren() - 1), b);
    std::vector<std::string> removed;
    for (auto& c : m.children())
        c->addEventListener(engine::EventType::REMOVED_FROM_STAGE, "t",
                            [&removed, n = c->name](engine::Event&) { removed.push_back(n); });
    game.app().run([&] { m.removeAllChilds(m); });
    EXPECT_EQ(m.numChildren(), 0);
    EXPECT_EQ(removed,
              (std::vector<std::string>{"TitleScreen", "NoInternetScreen", "ScreenControl"}));
    EXPECT_EQ(game.app().stage().getChildAt(1)->name, "mobileBigAd");
}

TEST(RunReset, EveryLevelStartPutsTheRunFlagsBack) {
    GameHarness game;
    game.toTitle();
    Main& m = game.main();
    Main::currentCar = 0;
    game.app().run([&] { m.playGame(1); });
    LevelRun& run = *game.run();
    Main::dieTime = 3;
    m.result = "win";
    m.controlPress = true;
    Main::isUp = run.fall = true;
    run.fallNr = 3;
    m.spacePress = true;
    m.initiateEveryTime();
    EXPECT_EQ(m.firstTimePlay, 0);
    EXPECT_FALSE(Main::isUp || run.fall || m.spacePress || Main::gameStartedLast);
    EXPECT_TRUE(Main::gameStarted && m.notStarted && m.canShowResults && m.canShowInterstitial);
    EXPECT_EQ(run.fallNr, 1);
    EXPECT_EQ(m.timeBeforEndScreen, 30);
    EXPECT_NEAR(run.dreptunghi.x, 933 / 3.5, 1e-9);
    EXPECT_EQ(run.dreptunghi.y, 262.5);
    EXPECT_EQ(Main::dieTime, 3);
    EXPECT_EQ(m.result, "win");
    EXPECT_TRUE(m.controlPress);
}

void writeStore(const std::filesystem::path& dir, const std::string& text) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "VellamuntProgress.json") << text;
}

TEST(SavedProgress, AStoreWithSomeKeysChangesOnlyThose) {
    auto dir = std::filesystem::temp_directory_path() / "vellamunt-partial-store";
    std::filesystem::remove_all(dir);
    writeStore(dir, R"({"soundOn": false, "selectableLevel": 6, "unlockAll": true})");
    {
        GameHarness::Config c;
        c.storeDir = dir;
        testing::internal::CaptureStderr();
        GameHarness game(c);
        game.toTitle();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(Main::soundOn);
        EXPECT_EQ(game.main().selectableLevel, 6);
        EXPECT_EQ(Main::currentLevel, 1);
        EXPECT_EQ(game.main().firstTimePlay, 1);
        EXPECT_TRUE(game.app().sound().playing().empty()) << "a silent title";

        // A save writes the game's seven keys and drops what else the file held.
        game.main().Save();
        std::ifstream in(dir / "VellamuntProgress.json");
        const auto saved = nlohmann::json::parse(in);
        std::vector<std::string> keys;
        for (auto it = saved.begin(); it != saved.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"currentCar", "currentLevel", "done", "firstTimePlay",
                                            "selectableCar", "selectableLevel", "soundOn"}));
    }
    std::filesystem::remove_all(dir);
}

TEST(SavedProgress, SaveWritesEverythingAndACorruptStoreStartsFresh) {
    auto dir = std::filesystem::temp_directory_path() / "vellamunt-corrupt-store";
    std::filesystem::remove_all(dir);
    writeStore(dir, R"({"currentLevel": 3, "sel)");
    GameHarness::Config c;
    c.storeDir = dir;
    {
        testing::internal::CaptureStderr();
        GameHarness game(c);
        game.toTitle();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("VellamuntProgress"), std::string::npos) << err;
        EXPECT_EQ(Main::currentLevel, 1);
        EXPECT_TRUE(std::filesystem::exists(dir / "VellamuntProgress.json.corrupt"));
        Main::currentLevel = 4;
        game.main().selectableLevel = 4;
        game.main().done = true;
        game.main().Save();
    }
    {
        GameHarness game(c);
        game.toTitle();
        EXPECT_EQ(Main::currentLevel, 4);
        EXPECT_TRUE(game.main().done);
    }
    std::filesystem::remove_all(dir);
}

// A fraction just below zero is cut toward zero as it is read; what goes back into the file is
// a plain 0, not the "-0.0" of a negative zero.
TEST(SavedProgress, AStoredFractionBelowZeroIsSavedBackAsZero) {
    auto dir = std::filesystem::temp_directory_path() / "vellamunt-negative-zero-store";
    std::filesystem::remove_all(dir);
    writeStore(dir, R"({"currentCar": -0.5, "selectableCar": 2})");
    {
        GameHarness::Config c;
        c.storeDir = dir;
        GameHarness game(c);
        game.toTitle();
        EXPECT_EQ(Main::currentCar, 0);
        EXPECT_FALSE(std::signbit(Main::currentCar)) << "a dump would show -0.0";
        game.main().Save();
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
        double selectableLevel, currentLevel, selectableCar, currentCar;
    };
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
    const auto dir = std::filesystem::temp_directory_path() / "vellamunt-range-store";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::filesystem::remove_all(dir);
        writeStore(dir, c.stored);
        GameHarness::Config config;
        config.storeDir = dir;
        GameHarness game(config);
        game.toTitle();
        EXPECT_EQ(game.main().selectableLevel, c.selectableLevel);
        EXPECT_EQ(Main::currentLevel, c.currentLevel);
        EXPECT_EQ(game.main().selectableCar, c.selectableCar);
        EXPECT_EQ(Main::currentCar, c.currentCar);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
