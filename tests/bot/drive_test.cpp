// Every level can be won with every truck: the driving bot, pressing only the keys a player
// has, through the real game loop and physics, reaches each finish within the countdown and
// without a wreck. It may practise a level as a player would: after a failed drive it drives
// the level again from its start, slower (or faster) where the trouble began.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"
#include "harness/GameHarness.h"
#include "tools/levelbot/DriveLog.h"
#include "tools/levelbot/GroundScan.h"
#include "tools/levelbot/LevelDrive.h"
#include "tools/levelbot/RoadAhead.h"

namespace {

// Drives of one level with one truck before it counts as lost.
constexpr int32_t kAttempts = 8;

class EveryTruck : public ::testing::TestWithParam<int32_t> {};

TEST_P(EveryTruck, WinsTheLevel) {
    const int32_t level = GetParam();
    GameHarness game;
    game.toTitle();
    LevelDrive drive(game);
    for (int32_t truck = 0; truck <= 4; ++truck) {
        const LevelDrive::Result r = drive.run(level, truck, kAttempts);
        EXPECT_TRUE(r.won) << "level " << level << ", truck " << truck << ": " << r.failure
                           << " at " << r.reachedX << " m, after " << r.attempts << " drives";
        if (!r.won) continue;
        EXPECT_GT(r.seconds, 0) << "truck " << truck;
        EXPECT_LE(r.seconds, 90) << "truck " << truck;
        EXPECT_LT(r.livesLost, 10) << "truck " << truck;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryTruck, ::testing::Range(1, 19),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// ---- What the bot sees of the ground, on a small world of its own.

struct Ground {
    b2World world{b2Vec2(0, 9.8f)};
    std::vector<std::shared_ptr<engine::DisplayObject>> clips;

    // A flat plank from x0 to x1 with its top at y.
    void plank(double x0, double x1, double y) {
        auto clip = std::make_shared<engine::DisplayObject>();
        clip->name = "terrain";
        clips.push_back(clip);
        b2BodyDef def;
        def.position.Set(float((x0 + x1) / 2), float(y + 0.1));
        def.userData.pointer = reinterpret_cast<uintptr_t>(clip.get());
        b2PolygonShape box;
        box.SetAsBox(float((x1 - x0) / 2), 0.1f);
        world.CreateBody(&def)->CreateFixture(&box, 1);
    }
};

TEST(GroundScan, FollowsTheTopOfTheGroundAndFindsLipsAndOpenings) {
    Ground g;
    g.plank(0, 20, 5);
    g.plank(20.8, 40, 5.1);  // an opening of 0.8 m, landing a little lower
    g.plank(10, 15, 4);      // a raised piece over the ground, with a lip of 1 m at 15
    GroundScan scan(g.world);
    EXPECT_NEAR(scan.top(5).value(), 5, 0.01);
    EXPECT_NEAR(scan.top(12).value(), 4, 0.01);
    EXPECT_FALSE(scan.top(20.4).has_value());
    EXPECT_NEAR(scan.groundBelow(12, 4.5).value(), 5, 0.01);  // under the raised piece

    RoadAhead road(scan);
    ASSERT_EQ(road.features().size(), 2u);
    const auto& lip = road.features()[0];
    EXPECT_EQ(lip.kind, RoadAhead::Kind::Drop);
    EXPECT_NEAR(lip.x, 15, 0.15);
    EXPECT_NEAR(lip.height, 1, 0.05);
    const auto& hole = road.features()[1];
    EXPECT_EQ(hole.kind, RoadAhead::Kind::Opening);
    EXPECT_NEAR(hole.width, 0.8, 0.15);
    EXPECT_EQ(road.next(16), &hole);
}

// ---- Where a failed drive's trouble began.

DriveLog::Sample at(double x, bool airborne, double life, bool bothDown = false) {
    return {x, 10, airborne, bothDown, life};
}

TEST(DriveLog, TroubleIsTheTakeOffBeforeTheWorstCrash) {
    DriveLog log;
    double x = 0;
    auto run = [&](int32_t frames, bool airborne, double life, bool bothDown) {
        for (int32_t i = 0; i < frames; ++i) log.add(at(x += 0.3, airborne, life, bothDown));
    };
    run(40, false, 10, true);  // steady
    run(10, true, 10, false);  // a hop
    run(20, false, 9, true);   // one life lost on landing
    run(60, false, 9, true);   // steady again, long enough to make the next crash another
    const double takeOff = x;
    run(15, true, 9, false);  // a jump ...
    run(5, false, 9, false);  // a bounce on the front wheel
    run(10, true, 9, false);
    run(10, false, 6, false);  // ... and three lives lost
    auto trouble = log.trouble(false);
    ASSERT_TRUE(trouble.has_value());
    EXPECT_NEAR(trouble->x, takeOff, 1e-9);
    EXPECT_EQ(trouble->speed, 10);
}

TEST(DriveLog, AStuckDriveLooksBeforeWhereItStopped) {
    DriveLog log;
    double x = 0;
    for (int32_t i = 0; i < 60; ++i) log.add(at(x += 0.2, false, 10, true));
    const double lastTakeOff = x;
    for (int32_t i = 0; i < 10; ++i) log.add(at(x += 0.2, true, 10));
    for (int32_t i = 0; i < 300; ++i) log.add(at(x, false, 10));  // stuck where it landed
    auto trouble = log.trouble(true);
    ASSERT_TRUE(trouble.has_value());
    EXPECT_NEAR(trouble->x, lastTakeOff, 1e-9);
}

}  // namespace
