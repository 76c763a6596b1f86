// The camera in a whole level run: the driving bot drives levels with high jumps and climbs on
// wide screens, and the truck's chassis must stay on the screen in every frame, from the one
// the set-up shows to the finish.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/display/Stage.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "tools/levelbot/DrivingBot.h"
#include "tools/levelbot/LevelDrive.h"

namespace {

struct Screen {
    int32_t width, height;
};

struct FollowCase {
    int32_t level;
    Screen screen;
};

// Where the chassis leaves the visible screen, in design units; "" while it is inside.
std::string outOfView(const engine::Stage& stage, const engine::DisplayObject& chassis) {
    const engine::Rect b = chassis.getBounds(&stage);
    const double left = SharedState::STAGEOFFSETTO0;
    const double right = left + SharedState::STAGEWIDTHScale;
    char where[160] = "";
    if (b.x < left || b.right() > right || b.y < 0 || b.bottom() > SharedState::STAGEHEIGHT)
        std::snprintf(where, sizeof where, "chassis at x %.0f..%.0f, y %.0f..%.0f", b.x, b.right(),
                      b.y, b.bottom());
    return where;
}

// The game at its title on the case's screen.
class TruckInView : public ::testing::TestWithParam<FollowCase> {
protected:
    void SetUp() override {
        GameHarness::Config config;
        config.screenWidth = GetParam().screen.width;
        config.screenHeight = GetParam().screen.height;
        game_ = std::make_unique<GameHarness>(config);
        game_->toTitle();
    }
    std::unique_ptr<GameHarness> game_;
};

TEST_P(TruckInView, OnEveryFrameOfAWonRun) {
    const FollowCase& c = GetParam();
    GameHarness& game = *game_;
    LevelDrive drive(game);
    int32_t frames = 0, outside = 0;
    std::string first;
    const LevelDrive::Result r = drive.run(c.level, 0, 1, [&](int64_t frame, const DrivingBot&) {
        ++frames;
        const std::string where = outOfView(game.app().stage(), *game.run()->playerCar);
        if (where.empty()) return;
        if (outside++ == 0) first = "frame " + std::to_string(frame) + ": " + where;
    });
    ASSERT_TRUE(r.won) << r.failure << " at " << r.reachedX << " m";
    EXPECT_GT(frames, 300);
    EXPECT_EQ(outside, 0) << outside << " frames out of view, the first " << first;
}

// The frame the set-up shows, before the first running frame, and that first frame: the truck
// and the props stand where their bodies are, the truck on the screen.
TEST_P(TruckInView, FromTheSetUpFrameOn) {
    const FollowCase& c = GetParam();
    GameHarness& game = *game_;
    GameHarness::putPanelOnline();
    GameHarness& m = game;
    game.app().run([&] { m.root().playGame(c.level); });
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(outOfView(game.app().stage(), *m.run()->playerCar), "") << "frame " << frame;
        for (int32_t i = 0; i < m.run()->l; ++i) {
            b2Body* body = m.run()->dinamicObjects[size_t(i)];
            auto* clip = reinterpret_cast<engine::DisplayObject*>(body->GetUserData().pointer);
            EXPECT_NEAR(clip->x, body->GetPosition().x * 30, 30)
                << clip->name << ", frame " << frame;
            EXPECT_NEAR(clip->y, body->GetPosition().y * 30, 30)
                << clip->name << ", frame " << frame;
        }
        game.frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TruckInView,
                         ::testing::Values(FollowCase{1, {1280, 720}}, FollowCase{12, {1280, 720}},
                                           FollowCase{18, {1280, 720}}, FollowCase{1, {1600, 720}},
                                           FollowCase{12, {1600, 720}}, FollowCase{18, {1600, 720}},
                                           FollowCase{12, {1024, 768}}),
                         [](const ::testing::TestParamInfo<FollowCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "_" +
                                    std::to_string(info.param.screen.width) + "x" +
                                    std::to_string(info.param.screen.height);
                         });

}  // namespace
