// The pieces of the report on how the levels play: the careless and the throttle-only drivers,
// the count of rolls and what they cost, the worker processes, drives that come out the same on
// every run, and the bot's drive watched on through the end delay.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/display/Event.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "harness/GameHarness.h"
#include "tools/levelbot/DrivingBot.h"
#include "tools/levelbot/ForkPool.h"
#include "tools/levelbot/LevelDrive.h"
#include "tools/levelbot/PlainDrive.h"
#include "tools/levelbot/PlainDriver.h"
#include "tools/levelbot/RollWatch.h"

namespace {

// ---- The drivers, by the key events the game receives.

struct KeyLog {
    struct Press {
        int64_t frame;
        uint32_t key;
        bool down;
    };
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::InputSystem input{*stage};
    std::vector<Press> presses;
    int64_t frame = 0;

    KeyLog() {
        for (bool down : {true, false}) {
            stage->addEventListener(down ? engine::EventType::KEY_DOWN : engine::EventType::KEY_UP,
                                    down ? "down" : "up", [this, down](engine::Event& e) {
                                        const auto& k = static_cast<engine::KeyboardEvent&>(e);
                                        presses.push_back({frame, k.keyCode, down});
                                    });
        }
    }
    void drive(PlainDriver& driver, int64_t frames) {
        for (frame = 0; frame < frames; ++frame) driver.drive(frame);
    }
};

std::vector<KeyLog::Press> carelessPresses(uint32_t seed) {
    KeyLog log;
    PlainDriver driver(log.input, {0, seed});
    log.drive(driver, 3000);
    return log.presses;
}

TEST(PlainDriver, CarelessTiltsLastFiveToFortyFiveFramesAndEachSeedRepeatsItsDrive) {
    const auto presses = carelessPresses(7);
    ASSERT_FALSE(presses.empty());
    EXPECT_EQ(presses[0].frame, 0);
    EXPECT_EQ(presses[0].key, engine::Keys::UP);
    EXPECT_TRUE(presses[0].down);
    bool left = false, right = false;
    int64_t lastChange = 0;
    std::vector<int64_t> changes;
    for (size_t i = 0; i < presses.size(); ++i) {
        const auto& p = presses[i];
        ASSERT_NE(p.key, engine::Keys::DOWN);
        if (p.key == engine::Keys::UP) {
            EXPECT_EQ(p.frame, 0) << "the accelerator is never let go";
            continue;
        }
        (p.key == engine::Keys::LEFT ? left : right) = p.down;
        // The game reads the keys as a frame ends: never both tilts then.
        const bool frameEnds = i + 1 == presses.size() || presses[i + 1].frame != p.frame;
        EXPECT_FALSE(frameEnds && left && right) << "frame " << p.frame;
        if (p.frame != lastChange) changes.push_back(p.frame - lastChange), lastChange = p.frame;
    }
    // A draw every 25 frames on average, two in three of them a change: about 80 in 3000
    // frames. A tilt drawn again as it was makes no key event, so gaps may add up.
    EXPECT_GT(changes.size(), 40u);
    EXPECT_LT(changes.size(), 200u);
    for (int64_t gap : changes) EXPECT_GE(gap, PlainDriver::kShortestTilt);
    const auto again = carelessPresses(7);
    const auto other = carelessPresses(8);
    ASSERT_EQ(again.size(), presses.size());
    for (size_t i = 0; i < presses.size(); ++i) {
        EXPECT_EQ(again[i].frame, presses[i].frame);
        EXPECT_EQ(again[i].key, presses[i].key);
    }
    EXPECT_FALSE(other.size() == presses.size() && other[5].frame == presses[5].frame);
}

TEST(PlainDriver, TheThrottleAloneIsPressedAgainAtItsPeriod) {
    KeyLog log;
    PlainDriver driver(log.input, {45, std::nullopt});
    log.drive(driver, 100);
    std::vector<std::pair<int64_t, bool>> seen;
    for (const auto& p : log.presses) {
        ASSERT_EQ(p.key, engine::Keys::UP);
        seen.emplace_back(p.frame, p.down);
    }
    const std::vector<std::pair<int64_t, bool>> expected = {
        {0, true}, {45, false}, {45, true}, {90, false}, {90, true}};
    EXPECT_EQ(seen, expected);
}

// ---- Rolls: frames of (lives, cabin down, recovery counter).

struct RollFrame {
    double life;
    bool cabinDown;
    double recovery;
};

std::vector<RollFrame> repeat(int32_t n, RollFrame f) {
    return std::vector<RollFrame>(size_t(n), f);
}

TEST(RollWatch, CountsRollsTheirKicksAndTheLivesEachCost) {
    std::vector<RollFrame> frames = repeat(20, {10, false, 15});
    // A landing on the roof that rests on one plank: a life, the kick at half a second.
    frames.push_back({9, true, 15});
    for (int32_t left = 14; left >= 0; --left) frames.push_back({9, true, double(left)});
    for (auto f : repeat(40, {9, false, 15})) frames.push_back(f);
    // A truck rocking on its roof over short planks: a life at each new contact, no kick.
    for (int32_t i = 0; i < 4; ++i) {
        frames.push_back({8.0 - i, true, 15});
        frames.push_back({8.0 - i, true, 14});
        frames.push_back({8.0 - i, false, 15});
    }
    // Off the ground for less than a second between two contacts: still the same roll.
    for (auto f : repeat(20, {5, false, 15})) frames.push_back(f);
    frames.push_back({4, true, 15});
    for (auto f : repeat(40, {4, false, 15})) frames.push_back(f);
    // A last roll under way when the run ends.
    frames.push_back({3, true, 15});
    frames.push_back({2, true, 14});

    RollWatch watch;
    for (const auto& f : frames) watch.frame(f.life, f.cabinDown, f.recovery);
    watch.endRun();
    const auto& s = watch.summary();
    EXPECT_EQ(s.rolls, 3);
    EXPECT_EQ(s.kicked, 1);
    EXPECT_EQ(s.livesLost, (std::vector<int32_t>{1, 5, 2}));
    EXPECT_EQ(s.medianLives(), 2);
    EXPECT_NEAR(s.shareAtMost(3), 2.0 / 3, 1e-9);
}

TEST(RollWatch, ANewTruckAfterARestartStartsWithNoRoll) {
    RollWatch watch;
    for (auto f : repeat(10, {10, false, 15})) watch.frame(f.life, f.cabinDown, f.recovery);
    watch.frame(0, true, 15);  // the last lives lost at once: the wreck
    watch.endRun();
    for (auto f : repeat(10, {10, false, 15})) watch.frame(f.life, f.cabinDown, f.recovery);
    watch.endRun();
    EXPECT_EQ(watch.summary().rolls, 1);
    EXPECT_EQ(watch.summary().livesLost, (std::vector<int32_t>{10}));
}

// ---- Worker processes.

TEST(ForkPool, AnswersComeBackInJobOrderFromEveryWorker) {
    for (int32_t workers : {1, 3, 8}) {
        const auto answers = ForkPool::run(10, workers, [] {
            return [](size_t i) { return std::string(i, 'x') + "\n" + std::to_string(i * i); };
        });
        ASSERT_EQ(answers.size(), 10u) << workers << " workers";
        for (size_t i = 0; i < answers.size(); ++i)
            EXPECT_EQ(answers[i], std::string(i, 'x') + "\n" + std::to_string(i * i));
    }
}

TEST(ForkPool, AWorkerThatFailsIsReported) {
    EXPECT_THROW(ForkPool::run(6, 3,
                               [] {
                                   return [](size_t i) -> std::string {
                                       if (i == 4) throw std::runtime_error("no game");
                                       return "ok";
                                   };
                               }),
                 std::runtime_error);
}

// ---- Drives that do not hang on what ran before them in the same game.

TEST(PlainDrive, ADriveComesOutTheSameAfterOtherDrives) {
    GameHarness game;
    game.toTitle();
    PlainDriver::Options careless{0, 11};
    const PlainDrive::Result first = PlainDrive(game).run(2, 1, careless, 1);
    PlainDrive(game).run(1, 0, {45, std::nullopt}, 2);
    game.app().tick();
    const PlainDrive::Result again = PlainDrive(game).run(2, 1, careless, 1);
    EXPECT_EQ(first.won, again.won);
    EXPECT_EQ(first.seconds, again.seconds);
    EXPECT_EQ(first.failure, again.failure);
    EXPECT_EQ(first.rolls.livesLost, again.rolls.livesLost);
    EXPECT_EQ(first.tries, 1);
}

// The view survey watches the truck roll on past the finish until the results would show.
TEST(LevelDrive, AWonDriveRunsOnThroughTheEndDelayForItsObserver) {
    GameHarness game;
    game.toTitle();
    LevelDrive drive(game);
    drive.setRunOut(29);
    int64_t crossed = -1, last = -1;
    bool passedThroughout = true;
    const auto r = drive.run(1, 0, 8, [&](int64_t frame, const DrivingBot&) {
        const bool passed = game.run() && game.run()->levelPass;
        if (passed && crossed < 0) crossed = frame;
        if (crossed >= 0) passedThroughout = passedThroughout && passed;
        last = frame;
    });
    ASSERT_TRUE(r.won);
    EXPECT_EQ(last, crossed + 29);
    EXPECT_TRUE(passedThroughout) << "the results came, or a new run, inside the end delay";
    EXPECT_NE(game.run(), nullptr);
}

}  // namespace
