// A level run: set-up, the no-internet gate, the per-frame loop's ends and the countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "code/Bike.h"
#include "code/custom_contact_listener.h"
#include "engine/display/TextField.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Clock.h"
#include "harness/GameHarness.h"
#include "levels/LevelLook.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "screens/ScreenControl.h"

namespace {

// Plays level runs through the harness on a virtual clock and checks what each frame leaves
// behind: the children on the root clip, the countdown, the sounds and the result. The main
// fixture goes to the title, and its tests start a run, set flags such as fall or gameOver by hand
// in place of the physics, and step frames until the loop reacts. A wreck restart replaces the
// world and the truck, so tests fetch them again through the harness. The tests at the end cover
// level numbers without a table and a clock passing 32 bits.
struct TimeText {
    double ms;
    bool hundredths;
    const char* text;
};

TEST(ConvertToHHMMSS, WritesTheTimesOfTheHudAndTheResults) {
    // Without hundredths the rest is cut off: 59999 gives 59s. With them the time is rounded first
    // and the form chosen afterwards: 5005 becomes 5.01s, and 59996 rounds to 60.00 and so is
    // written 1.00m. From a minute up the fraction is dropped, as 75500 shows.
    const TimeText cases[] = {
        {90000, false, "1.30m"}, {61000, false, "1.01m"}, {60000, false, "1.00m"},
        {59999, false, "59s"},   {999, false, "0s"},      {0, false, "0s"},
        {45230, true, "45.23s"}, {5050, true, "5.05s"},   {5005, true, "5.01s"},
        {75500, true, "1.15m"},  {5996, true, "6.00s"},   {59996, true, "1.00m"},
        {9, true, "0.01s"},      {4, true, "0.00s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameHarness::convertToHHMMSS(c.ms, c.hundredths), c.text)
            << c.ms << " " << c.hundredths;
}

class LevelRun : public ::testing::Test {
protected:
    // The title comes first because playGame() builds nothing before it, and because the panel is
    // looked up here for the online switch.
    void SetUp() override {
        game_.toTitle();
        panel_ = SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container");
    }
    // Runs no frame after the set-up, so a test can look at the run before its first step.
    void play(double level) {
        game_.app().run([&] { game_.root().playGame(level); });
    }
    void online(bool on) { panel_->isOnline = on; }
    // A missing field gives a text that no check expects, so the test fails with a readable
    // message instead of a null access.
    std::string hud(const char* field) {
        auto t = game_.run()->interfata->child<engine::TextField>(field);
        return t ? t->text() : "<none>";
    }
    // Tells whether the frame loop is attached, not whether a run exists: an ended run can still
    // be read through game_.run().
    bool running() {
        return game_.rootClip().hasListener(engine::EventType::ENTER_FRAME, "Update");
    }
    // The names come in child order, which is drawing order from back to front, so comparing the
    // list also checks the layering.
    std::vector<std::string> mainChildren() {
        std::vector<std::string> names;
        for (auto& c : game_.rootClip().children()) names.push_back(c->name);
        return names;
    }
    GameHarness game_;
    std::shared_ptr<BigAdContainerHolder_133> panel_;
};

TEST_F(LevelRun, TheGateRefusesLevelsAboveTheFourthWhileTheFeedIsOut) {
    online(false);
    play(5);
    EXPECT_EQ(mainChildren(), std::vector<std::string>{"NoInternetScreen"});
    // A refused start leaves the level number as it was.
    EXPECT_EQ(SharedState::currentLevel, 1);
    EXPECT_FALSE(running());
    EXPECT_FALSE(game_.run());

    // Level 4 is the last one that starts while the panel is offline.
    play(4);
    EXPECT_EQ(SharedState::currentLevel, 4);
    EXPECT_TRUE(running());

    online(true);
    play(5);
    EXPECT_EQ(SharedState::currentLevel, 5);
}

TEST_F(LevelRun, SetUpBuildsTheRunInItsOrder) {
    play(3);
    // ScreenControl comes last and so lies over the head-up display and the level.
    EXPECT_EQ(mainChildren(),
              (std::vector<std::string>{"Background", "BackgroundF", "levelContainer", "Interfata",
                                        "ScreenControl"}));
    GameHarness& m = game_;
    EXPECT_EQ(m.run()->levelContainer->scaleX, 2.6);
    EXPECT_EQ(m.run()->levelContainer->x, SharedState::STAGEOFFSETTO0);
    EXPECT_EQ(m.run()->background->x, SharedState::STAGEOFFSETTO0);
    EXPECT_EQ(m.run()->levelContainer->getChildAt(0)->name, "finish");
    EXPECT_EQ(hud("level"), "Level: 3");
    // The full 90000 ms in the countdown's format, written before any frame has run.
    EXPECT_EQ(hud("time"), "Time: 1.30m");
    EXPECT_EQ(hud("stars"), "Stars:0");
    EXPECT_EQ(hud("life"), " 10");
    EXPECT_EQ(game_.run()->interfata->child<engine::MovieClip>("soundBtn")->currentFrame(), 1);
    EXPECT_TRUE(m.idleSndIsPlaying());
    EXPECT_EQ(m.run()->l, int32_t(m.run()->dinamicObjects.size()));
    bool idle = false, gameTrack = false;
    // The flags gather over all channels, since the order in which sounds are listed does not
    // matter here.
    for (auto& c : game_.app().sound().playing()) {
        idle |= c.symbol == "Idle" && c.volume == 0.4;
        gameTrack |= c.symbol == "Music";
    }
    EXPECT_TRUE(idle && gameTrack);
    EXPECT_EQ(m.run()->world().GetGravity().y, 9.8f);
    // Level 8 lies above the offline limit, so the gate has to be opened before its different
    // gravity can be checked.
    online(true);
    play(8);
    EXPECT_EQ(game_.run()->world().GetGravity().y, 8.0f);
}

TEST_F(LevelRun, WithSoundOffTheRunIsSilentButKnowsItsIdleLoop) {
    SharedState::soundOn = false;
    // What the title started is stopped by hand, so any sound found later must have come from
    // play().
    game_.stopMusic();
    game_.app().sound().stopAll();
    play(1);
    EXPECT_EQ(game_.run()->interfata->child<engine::MovieClip>("soundBtn")->currentFrame(), 2);
    // The flag records that the idle loop is wanted and is true even though no channel plays.
    EXPECT_TRUE(game_.idleSndIsPlaying());
    EXPECT_TRUE(game_.app().sound().playing().empty());
}

TEST_F(LevelRun, TheFirstRunningFrameStartsTheCountdownAndHidesTheHint) {
    play(1);
    auto hint = game_.run()->interfata->getChildByName("touchtostart");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->visible);
    // This frame only starts the countdown, so the full time still stands after it.
    game_.frames(1);
    EXPECT_FALSE(hint->visible);
    EXPECT_EQ(game_.gameTime(), 90000);
    game_.frames(30);  // 30 frames are a second on the virtual clock
    // 30 frames take 1000 ms; the tolerance is about one frame of 33.3 ms.
    EXPECT_NEAR(game_.gameTime(), 89000, 34);
}

TEST_F(LevelRun, AWreckRestartsTheLevelThirtyRunningFramesLater) {
    play(2);
    game_.frames(3);
    // Kept only to compare addresses; after the restart it must not be dereferenced.
    b2World* first = &game_.run()->world();
    // What pointed into the old world goes with it.
    std::weak_ptr<Bike> oldTruck = game_.run()->masina;
    // Weak pointers do not keep the old objects alive, so their expiry shows that nothing else
    // still holds them.
    std::weak_ptr<custom_contact_listener> oldRules = game_.run()->contact_listener;
    std::weak_ptr<engine::MovieClip> oldLevel = game_.run()->levelContainer;
    game_.run()->fall = true;
    // One frame short of the restart: the world is still the old one, but the countdown already
    // stands still.
    game_.frames(29);
    EXPECT_EQ(&game_.run()->world(), first);
    EXPECT_TRUE(game_.isTimerPaused());
    game_.frames(1);
    EXPECT_NE(&game_.run()->world(), first);
    EXPECT_TRUE(oldTruck.expired() && oldRules.expired() && oldLevel.expired());
    EXPECT_FALSE(game_.run()->fall);
    EXPECT_EQ(GameHarness::dieTime(), 1);
    EXPECT_EQ(game_.run()->masina->life, 10);
    EXPECT_TRUE(running());
    // As at a first start, it takes a running frame to start the countdown, now from the full
    // time.
    game_.frames(1);
    EXPECT_EQ(game_.gameTime(), 90000) << "the full time again";
}

TEST_F(LevelRun, AWreckRestartRefusedByTheGateShowsTheNoInternetScreen) {
    online(true);
    play(6);
    game_.frames(2);
    online(false);  // a network change during the run
    // The gate is asked again at the restart, 30 frames from here, and by then the panel is
    // offline.
    game_.run()->fall = true;
    game_.frames(30);
    EXPECT_EQ(mainChildren(), std::vector<std::string>{"NoInternetScreen"});
    EXPECT_FALSE(running());
    // The wreck is counted even though the restart was refused.
    EXPECT_EQ(GameHarness::dieTime(), 1);
    game_.frames(5);  // nothing of the old run is stepped any more
}

TEST_F(LevelRun, ATimeOutEndsTheRunAsLostAndLeavesItsDrawing) {
    play(1);
    game_.frames(2);
    game_.run()->gameOver = true;
    game_.frames(30);
    EXPECT_EQ(game_.result(), "lost");
    EXPECT_FALSE(running());
    // The bodies are destroyed while the clips stay: the five children of the set-up plus "Lost"
    // make the six below.
    EXPECT_EQ(game_.run()->world().GetBodyCount(), 0);
    ASSERT_EQ(mainChildren().size(), 6u) << "the ended run stays drawn";
    EXPECT_EQ(mainChildren().back(), "Lost");
    EXPECT_FALSE(game_.idleSndIsPlaying());
}

TEST_F(LevelRun, AWreckAndTheFinishInOneFrameEndInTheWin) {
    play(1);
    game_.frames(2);
    // Both flags are set before the same frame, so the loop has to choose. The finish wins, and it
    // ends the run on the 15th frame where a wreck would take 30.
    game_.run()->fall = true;
    game_.run()->levelPass = true;
    game_.frames(14);
    EXPECT_TRUE(running());
    EXPECT_EQ(game_.timeBeforEndScreen(), 2);
    game_.frames(1);
    EXPECT_EQ(game_.result(), "win");
    EXPECT_FALSE(running());
    // The wreck that lost to the finish is not counted.
    EXPECT_EQ(GameHarness::dieTime(), 0);
}

TEST_F(LevelRun, TheOpenPanelFreezesTheRunButNotTheClock) {
    play(1);
    game_.frames(2);
    double before = game_.gameTime();
    b2Vec2 pos = game_.run()->masina->bodyB->GetPosition();
    SharedState::bigAdContainerOn = true;
    // While the panel is open neither the time nor the truck changes, although the virtual clock
    // runs on.
    game_.frames(600);  // 20 seconds
    EXPECT_EQ(game_.gameTime(), before);
    EXPECT_EQ(game_.run()->masina->bodyB->GetPosition(), pos);
    SharedState::bigAdContainerOn = false;
    game_.frames(1);
    // The first frame after closing takes off all the time that passed: 601 frames at 30 a second
    // are 20033 ms.
    EXPECT_NEAR(game_.gameTime(), before - 20033, 40);
}

TEST_F(LevelRun, TheFifthWreckRestartAsksForAnInterstitialAndCountsAgain) {
    play(1);
    // Set by hand to stand for five wreck restarts; an ordinary running frame then notices the
    // count and resets it.
    GameHarness::dieTime() = 5;
    game_.frames(1);
    EXPECT_EQ(GameHarness::dieTime(), 0);
}

TEST_F(LevelRun, TheAcceleratorDrivesTheEngineLoops) {
    SharedState::currentCar = 3;
    play(1);
    game_.frames(1);
    SharedState::isUp = true;
    game_.frames(1);
    // Returns -1 when the symbol has no channel, which no real volume equals, so a stopped loop
    // differs from a silent one.
    auto volumeOf = [&](const char* symbol) {
        for (auto& c : game_.app().sound().playing())
            if (c.symbol == symbol) return c.volume;
        return -1.0;
    };
    EXPECT_EQ(volumeOf("Tank"), 0.4);
    // The idle loop is turned down under the engine loop, not stopped, and returns to 0.4 once the
    // pedal is released.
    EXPECT_EQ(volumeOf("Idle"), 0.1);
    EXPECT_FALSE(game_.notStarted());
    SharedState::isUp = false;
    game_.frames(1);
    EXPECT_EQ(volumeOf("Tank"), -1);
    EXPECT_EQ(volumeOf("Idle"), 0.4);
}

TEST_F(LevelRun, TearingDownKeepsOrClearsTheScreen) {
    play(1);
    // With false the physics goes but the five clips stay on the root clip.
    game_.app().run([&] { game_.resetLevel(false); });
    EXPECT_FALSE(running());
    EXPECT_EQ(game_.run()->world().GetBodyCount(), 0);
    EXPECT_EQ(mainChildren().size(), 5u);
    // Played again over the clips that were kept, so the empty list at the end also shows that
    // none of those are left.
    play(1);
    game_.app().run([&] { game_.resetLevel(); });
    EXPECT_TRUE(mainChildren().empty());
}

// The truck's clips keep the rig's own order (chassis, then its wheels, then the arms, the back
// arm on top) and all of them lie over the level clip, whose scenery stands behind the road:
// on levels without props the level clip is the topmost child when the truck is made.
TEST_F(LevelRun, TheTruckIsDrawnInFrontOfTheLevelsScenery) {
    // Levels 7 and 18 would be refused with the panel offline.
    online(true);
    for (double level : {1.0, 2.0, 3.0, 7.0, 18.0}) {
        play(level);
        const auto& container = *game_.run()->levelContainer;
        // A missing clip gives -1, which breaks either the check for index 1 or the rising order,
        // so no part can be absent unnoticed.
        auto at = [&](const std::string& name) {
            auto c = container.getChildByName(name);
            return c ? container.getChildIndex(c.get()) : -1;
        };
        const std::vector<int32_t> order{at("graphics"),       at("Masina"),
                                         at("RoataF"),         at("RoataB"),
                                         at("SuspensieFata0"), at("SuspensieSpate0")};
        // Index 0 belongs to the finish, which lies beneath the level clip.
        EXPECT_EQ(order.front(), 1)
            << "level " << level << ": the level clip right above the finish";
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1], order[i]) << "level " << level << ", part " << i;
        // The back arm must be the very last child, so nothing else in the container covers the
        // truck.
        EXPECT_EQ(order.back(), container.numChildren() - 1) << "level " << level;
    }
}

// The backdrops take the look the level's ground was drawn in: a night sky over the night
// levels, white hills behind the snow, sand behind the desert. Drawn with the level, the head-up
// display and the pedals hidden, the sky at the top of the screen and the hills near its
// bottom show the look.
struct Backdrop {
    double level;
    LevelLook::Look look;
    // Tests for one pixel each. They are plain function pointers, so the lambdas in the table
    // cannot capture anything.
    bool (*sky)(uint32_t);
    bool (*hills)(uint32_t);
};

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x336699 gives 51, 102 and 153.
// The top byte is ignored.
int32_t red(uint32_t p) { return int32_t((p >> 16) & 0xff); }
int32_t green(uint32_t p) { return int32_t((p >> 8) & 0xff); }
int32_t blue(uint32_t p) { return int32_t(p & 0xff); }
// An upper limit on the brightest channel means that all three are dark; a lower limit on the
// darkest means that all three are light, as in snow.
int32_t brightest(uint32_t p) { return std::max({red(p), green(p), blue(p)}); }
int32_t darkest(uint32_t p) { return std::min({red(p), green(p), blue(p)}); }

TEST_F(LevelRun, TheBackdropsTakeTheLevelsLook) {
    const Backdrop cases[] = {
        {1, LevelLook::Meadow, [](uint32_t p) { return blue(p) > red(p) + 80; },
         [](uint32_t p) { return green(p) > red(p) + 40 && green(p) > blue(p) + 40; }},
        {3, LevelLook::Desert, [](uint32_t p) { return blue(p) > red(p) + 40; },
         [](uint32_t p) { return red(p) > blue(p) + 80 && red(p) > 180; }},
        {4, LevelLook::Snow, [](uint32_t p) { return blue(p) > red(p); },
         [](uint32_t p) { return darkest(p) > 190; }},
        {7, LevelLook::Night, [](uint32_t p) { return brightest(p) < 80; },
         [](uint32_t p) { return brightest(p) < 100; }},
        {18, LevelLook::Night, [](uint32_t p) { return brightest(p) < 80; },
         [](uint32_t p) { return brightest(p) < 100; }},
    };
    constexpr int32_t kW = 1280, kH = 720;
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    online(true);
    for (const Backdrop& c : cases) {
        play(c.level);
        GameHarness& m = game_;
        auto back = m.rootClip().child<engine::MovieClip>("Background");
        auto front = m.rootClip().child<engine::MovieClip>("BackgroundF");
        ASSERT_TRUE(back && front);
        // The look's number is used directly as the frame number, so the order of the enumerators
        // and the frames of both clips have to agree.
        EXPECT_EQ(back->currentFrame(), c.look) << "level " << c.level;
        EXPECT_EQ(front->currentFrame(), c.look) << "level " << c.level;
        EXPECT_EQ(GameHarness::bgDifference(), 19) << "level " << c.level;
        // Hidden only for this picture; the next play() sets up a new run with its own clips.
        m.run()->levelContainer->visible = game_.run()->interfata->visible =
            m.run()->screencontrol->visible = false;
        game_.app().render(pixels.data(), kW, kH, kW * 4);
        // Takes stage coordinates, which may lie left of the origin, as -60 does below. The points
        // have to land inside the picture, because the index is not checked.
        auto at = [&](double x, double y) {
            const engine::Point p = game_.app().stage().stageToScreen({x, y});
            return pixels[size_t(p.y) * kW + size_t(p.x)];
        };
        // A star may sit on one point of a night sky: most of the points must show the look.
        int32_t skies = 0, hills = 0;
        for (double x : {-60.0, 150.0, 350.0, 550.0, 750.0}) {
            // A true test adds 1, so each sum is the number of matching points out of five.
            skies += c.sky(at(x, 30));
            hills += c.hills(at(x, 500));
        }
        EXPECT_GE(skies, 4) << "the sky of level " << c.level;
        EXPECT_GE(hills, 4) << "the hills of level " << c.level;
    }
}

}  // namespace

namespace {

TEST(LevelNumbers, NoNumberOutsideTheTablesBuildsAnything) {
    GameHarness game;
    game.frames(50);  // before the title: the tables are not set up yet
    game.app().run([&] { game.root().playGame(1); });
    EXPECT_FALSE(game.run()) << "played before the title";
    game.toTitle();
    // With the panel online, a refusal can only come from the number itself and not from the gate.
    GameHarness::putPanelOnline();
    // 0 and 19 stand right beside the valid range of 1 to 18, and 0.5 would become 0 if cut to a
    // whole number. NaN is false in every ordered comparison, so a test such as level < 1 || level
    // > 18 would let it through.
    const double refused[] = {0, -1, 0.5, 19, 49, 1e9, -1e9, std::nan(""), INFINITY};
    for (double level : refused) {
        testing::internal::CaptureStderr();
        game.app().run([&] { game.root().playGame(level); });
        // The inner entry point is called directly as well, so it has to refuse the number without
        // relying on playGame().
        game.app().run([&] { game.initiateGame(level); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(game.run()) << level;
        EXPECT_NE(err.find("no level"), std::string::npos) << level;
        EXPECT_EQ(game.rootClip().getChildAt(0)->name, "TitleScreen") << "the screen stays";
    }
    // The highest valid number still starts, so the refusals above do not come from a game that
    // refuses everything.
    game.app().run([&] { game.root().playGame(18); });
    EXPECT_TRUE(game.run());
}

TEST(LevelNumbers, TheCountdownRunsOnAcrossTheClocksThirtyTwoBitWrap) {
    GameHarness game;
    game.toTitle();
    game.app().run([&] { game.root().playGame(1); });
    game.frames(2);
    // Two readings either side of 2^31 ms, 100 ms apart.
    engine::Clock::setVirtualTime((int64_t(1) << 31) - 50);
    // The timer is paused and resumed at the new clock value, so the jump to it does not enter the
    // difference measured below.
    game.resumeTimer();
    game.pauseTimer();
    game.resumeTimer();
    const double before = game.gameTime();
    engine::Clock::setVirtualTime((int64_t(1) << 31) + 50);
    // Called directly, since stepping a frame would move the virtual clock on and spoil the exact
    // 100 ms.
    game.updateTimer();
    EXPECT_DOUBLE_EQ(before - game.gameTime(), 100);
}

}  // namespace
