// The camera: its bounds and truncations, the root's scroll handler with the parallax layer,
// and the background art that the parallax relies on.
#include "code/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/CameraFixture.h"
#include "code/ViewportScroll.h"

namespace {

// A level run's camera: the container at the level scale, the chassis clip inside it and the
// dead zone as the per-run reset makes it.
struct Rig {
    engine::Rect zone;
    std::shared_ptr<engine::MovieClip> container = std::make_shared<engine::MovieClip>();
    std::shared_ptr<engine::MovieClip> chassis = std::make_shared<engine::MovieClip>();
    std::unique_ptr<Viewport> camera;
    std::vector<std::pair<int32_t, int32_t>> scrolls;

    Rig() {
        zone = engine::Rect::of(SharedState::STAGEWIDTHScale / 3.5, SharedState::STAGEHEIGHT / 2.0,
                                1, 1);
        container->scaleX = container->scaleY = 2.6;
        container->x = SharedState::STAGEOFFSETTO0;
        container->addChild(chassis);
        camera = std::make_unique<Viewport>(zone, 30, container, chassis,
                                            SharedState::STAGEWIDTHScale, SharedState::STAGEHEIGHT);
        camera->addEventListener(ViewportScroll::ON_SCROLL, "record", [this](engine::Event& e) {
            auto& s = static_cast<ViewportScroll&>(e);
            scrolls.emplace_back(s.x, s.y);
        });
    }

    // Puts the chassis where it shows at screen point (sx, sy) with the container at (cx, cy).
    void place(double cx, double cy, double sx, double sy) {
        container->x = cx;
        container->y = cy;
        chassis->x = (sx - cx) / 2.6;
        chassis->y = (sy - cy) / 2.6;
    }
};

class ViewportTest : public CameraFixture {};

TEST_F(ViewportTest, BoundsFollowTheScreenWidthAndOffset) {
    struct Case {
        int32_t width;
        double rightBound;
        double upperBound;  // from the screen's top edge, not from its left one
    };
    for (Case c : {Case{700, -16418, 20}, Case{933, -16301, 20}, Case{1166, -16185, 20},
                   Case{656, -16440, 20 - 17.6}}) {
        screen(c.width);
        Rig rig;
        EXPECT_EQ(rig.camera->rightBound(), c.rightBound) << c.width;
        EXPECT_NEAR(rig.camera->upperBound(), c.upperBound, 0.05) << c.width;
        EXPECT_EQ(rig.camera->levelWidth(), 17108);
        EXPECT_EQ(rig.camera->levelHeight(), 910);
        EXPECT_EQ(rig.camera->bottomLimit(), 375);
    }
}

struct ScrollCase {
    const char* what;
    int32_t width;
    double cx, cy;  // the level container
    double sx, sy;  // the chassis on the screen
    bool fires;
    int32_t x, y;
};

class ViewportScrollTest : public CameraFixture,
                           public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ViewportScrollTest, OffsetsBringTheChassisBackToTheDeadZone) {
    const ScrollCase& c = GetParam();
    screen(c.width);
    Rig rig;
    rig.place(c.cx, c.cy, c.sx, c.sy);
    rig.camera->updateViewport();
    if (!c.fires) {
        EXPECT_TRUE(rig.scrolls.empty())
            << c.what << ": " << rig.scrolls.front().first << ", " << rig.scrolls.front().second;
        return;
    }
    ASSERT_EQ(rig.scrolls.size(), 1u) << c.what;
    EXPECT_EQ(rig.scrolls[0], std::make_pair(c.x, c.y)) << c.what;
    // The camera only asks; moving is its listener's business.
    EXPECT_EQ(rig.container->x, c.cx);
}

// 16:9 (933 wide, offset -116): dead zone x 266.571.. to 267.571.., y 262.5 to 263.5; the
// view scrolls back while the container is left of -166, on while it is right of -16301, up
// while its y is below 20 and down while its y is above -535.
// 4:3 (700 wide, offset 0): dead zone x 200 to 201; left bound -50, right -16418, up 20.
// 20:9 (1166 wide, offset -233) rises as 4:3 does; 5:4 (656 wide) shows 17.6 units more above
// the design area, so it rises while the container's y is below 2.4.
INSTANTIATE_TEST_SUITE_P(
    Camera, ViewportScrollTest,
    ::testing::Values(
        ScrollCase{"16:9 chassis at the origin", 933, -116, 0, -116, 0, true, 0, 262},
        ScrollCase{"16:9 inside the dead zone", 933, -116, 0, 267.5, 263.25, false, 0, 0},
        ScrollCase{"16:9 ahead, cut toward zero", 933, -116, 0, 400.5, 263.25, true, -132, 0},
        ScrollCase{"16:9 behind, deep in the level", 933, -2000, 0, 100.5, 263.25, true, 166, 0},
        ScrollCase{"16:9 behind at the left bound", 933, -166, 0, 100.5, 263.25, false, 0, 0},
        ScrollCase{"16:9 70 past the start, truck 40 behind", 933, -186, 0, 226.5, 263.25, true, 40,
                   0},
        ScrollCase{"16:9 ahead at the right bound", 933, -16301, 0, 400.5, 263.25, false, 0, 0},
        ScrollCase{"16:9 ahead just inside the right bound", 933, -16300, 0, 400.5, 263.25, true,
                   -132, 0},
        ScrollCase{"16:9 below, -36.5 cut to -36", 933, -116, 0, 267.5, 300.5, true, 0, -36},
        ScrollCase{"16:9 below with the level's bottom up", 933, -116, -535, 267.5, 300.5, false, 0,
                   0},
        ScrollCase{"16:9 above, container high", 933, -116, -100, 267.5, 100.5, true, 0, 162},
        ScrollCase{"16:9 above, container just high enough", 933, -116, 19, 267.5, 100.5, true, 0,
                   162},
        ScrollCase{"16:9 above at the up bound", 933, -116, 20, 267.5, 100.5, false, 0, 0},
        ScrollCase{"20:9 above, container just high enough", 1166, -233, 19, 333.5, 100.5, true, 0,
                   162},
        ScrollCase{"20:9 above at the up bound", 1166, -233, 20, 333.5, 100.5, false, 0, 0},
        ScrollCase{"5:4 above, container just high enough", 656, 22, 2, 187.9, 100.5, true, 0, 162},
        ScrollCase{"5:4 above at the up bound", 656, 22, 3, 187.9, 100.5, false, 0, 0},
        ScrollCase{"16:9 both axes", 933, -1000, -200, 500.5, 400.5, true, -232, -136},
        ScrollCase{"4:3 run start lowers the level", 700, 0, 0, 0, 0, true, 0, 262},
        ScrollCase{"4:3 inside the dead zone", 700, 0, 0, 200.5, 263.25, false, 0, 0},
        ScrollCase{"4:3 ahead", 700, 0, 0, 300.5, 263.25, true, -99, 0},
        ScrollCase{"4:3 behind, deep in the level", 700, -3000, 0, 150.5, 263.25, true, 50, 0},
        ScrollCase{"4:3 behind at the left bound", 700, -50, 0, 150.5, 263.25, false, 0, 0},
        ScrollCase{"4:3 ahead at the right bound", 700, -16418, 0, 300.5, 263.25, false, 0, 0},
        ScrollCase{"4:3 ahead just inside the right bound", 700, -16417, 0, 300.5, 263.25, true,
                   -99, 0},
        ScrollCase{"4:3 above, container just high enough", 700, 0, 19, 200.5, 100.5, true, 0, 162},
        ScrollCase{"4:3 above at the up bound", 700, 0, 20, 200.5, 100.5, false, 0, 0},
        ScrollCase{"4:3 below", 700, 0, 0, 200.5, 400.5, true, 0, -136}));

TEST_F(ViewportTest, DeadZoneIsSharedWithItsOwner) {
    screen(933);
    Rig rig;
    rig.place(-116, 0, 267.5, 263.25);
    rig.zone.x -= 20;  // the owner moves the dead zone left; the chassis is now ahead of it
    rig.camera->updateViewport();
    ASSERT_EQ(rig.scrolls.size(), 1u);
    EXPECT_EQ(rig.scrolls[0].first, -19);  // 247.571 - 267
}

TEST_F(ViewportTest, ChassisWithNoPositionAsksForNoRunawayMove) {
    screen(933);
    Rig rig;
    rig.container->x = -2000;
    rig.chassis->x = SharedState::NaN;
    rig.chassis->y = 263.25 / 2.6;
    rig.camera->updateViewport();
    EXPECT_EQ(rig.camera->actorX, 0);
    ASSERT_EQ(rig.scrolls.size(), 1u);
    EXPECT_EQ(rig.scrolls[0].first, 266);
}

TEST_F(ViewportTest, ScrollMovesTheLevelAndTheFrontBackgroundByTheDivisor) {
    screen(933);
    BareRoot& root = makeRoot();
    root.startRun(9.8);
    Rig rig;
    root.run()->levelContainer = rig.container;
    root.run()->background = std::make_shared<engine::MovieClip>();
    root.run()->background->x = SharedState::STAGEOFFSETTO0;
    GameHarness::bgDifference() = 23;
    rig.camera->addEventListener(ViewportScroll::ON_SCROLL, "onScroll", [&](engine::Event& e) {
        root.onScroll(static_cast<ViewportScroll&>(e));
    });

    rig.place(-2000, 0, 400.5, 300.5);
    rig.camera->updateViewport();  // (-132, -36)
    EXPECT_EQ(rig.container->x, -2132);
    EXPECT_EQ(rig.container->y, -36);
    EXPECT_DOUBLE_EQ(root.run()->background->x, -116 - 132 / 23.0);
    EXPECT_EQ(root.run()->background->y, 0);
    // The move happened inside the step: the chassis now stands at the dead zone's edge, up
    // to the truncations, and the next step has nothing to do.
    engine::Point p = rig.container->localToGlobal({rig.chassis->x, rig.chassis->y});
    EXPECT_NEAR(p.x, rig.zone.right(), 1.001);
    EXPECT_NEAR(p.y, rig.zone.bottom(), 1.001);
    rig.camera->updateViewport();
    EXPECT_EQ(rig.scrolls.size(), 1u);

    ViewportScroll sideways(ViewportScroll::ON_SCROLL, false, -100, 0);
    double before = root.run()->background->x;
    root.onScroll(sideways);
    EXPECT_NEAR(root.run()->background->x - before, -4.3478, 1e-4);

    ViewportScroll vertical(ViewportScroll::ON_SCROLL, false, 0, 50);
    before = root.run()->background->x;
    root.onScroll(vertical);
    EXPECT_EQ(root.run()->background->x, before);
    EXPECT_EQ(rig.container->y, 14);
}

TEST_F(ViewportTest, ScrollBeforeAnyLevelStartLeavesTheBackgroundInPlace) {
    BareRoot& root = makeRoot();
    root.startRun(9.8);
    root.run()->levelContainer = std::make_shared<engine::MovieClip>();
    root.run()->background = std::make_shared<engine::MovieClip>();
    ASSERT_EQ(GameHarness::bgDifference(), 0);
    ViewportScroll e(ViewportScroll::ON_SCROLL, false, -40, 0);
    root.onScroll(e);
    EXPECT_EQ(root.run()->levelContainer->x, -40);
    EXPECT_EQ(root.run()->background->x, 0);
}

TEST_F(ViewportTest, EventCopiesAndDescribesItself) {
    ViewportScroll e(ViewportScroll::ON_SCROLL, false, 7, -3);
    auto copy = e.clone();
    EXPECT_EQ(copy->type, "on_scroll");
    EXPECT_FALSE(copy->bubbles);
    EXPECT_EQ(copy->x, 7);
    EXPECT_EQ(copy->y, -3);
    EXPECT_EQ(e.toString(),
              "[ViewportScroll type=\"on_scroll\" bubbles=false cancelable=false eventPhase=2]");
}

TEST_F(ViewportTest, ParallaxDivisorRoundsUp) {
    EXPECT_EQ(Viewport::parallaxDivisor(2000), 23);  // ceil(22.2404)
    EXPECT_EQ(Viewport::parallaxDivisor(44482.8 / 19), 19);
}

// The sky is placed once at x -162, twice its size, and must fill every screen up to 20:9, in
// the art of every look.
TEST_F(ViewportTest, BackSkyCoversAWideScreen) {
    auto sky = library.createAs<engine::MovieClip>("Background");
    ASSERT_TRUE(sky);
    ASSERT_EQ(sky->totalFrames(), 4);
    sky->scaleX = sky->scaleY = 2;
    sky->x = -162;
    for (int32_t look = 1; look <= sky->totalFrames(); ++look) {
        sky->gotoAndStop(look);
        engine::Rect b = sky->boundsInParent();
        EXPECT_LE(b.x, -233) << look;
        EXPECT_GE(b.right(), 933) << look;
        EXPECT_LE(b.y, 0) << look;
        EXPECT_GE(b.bottom(), 525) << look;
    }
}

// The front layer follows the camera at 1 / divisor of its moves, and the divisor comes from
// its own width: it must still reach past the screen's right edge when the camera has crossed
// a whole level, with a margin for a last step that carries the view past the bound. Every
// look's art is as wide, so every level scrolls it alike.
TEST_F(ViewportTest, FrontLayerNeverRunsOutAcrossALevel) {
    for (int32_t look = 1; look <= 4; ++look) {
        for (int32_t width : {700, 933, 1166}) {
            screen(width);
            auto layer = library.createAs<engine::MovieClip>("BackgroundF");
            ASSERT_TRUE(layer);
            ASSERT_EQ(layer->totalFrames(), 4);
            layer->gotoAndStop(look);
            layer->scaleX = layer->scaleY = 2;
            layer->x = SharedState::STAGEOFFSETTO0;
            double divisor = Viewport::parallaxDivisor(layer->width());
            EXPECT_EQ(divisor, 19) << "look " << look;

            Rig rig;
            const double lastStep = 200;  // faster than any truck moves in a frame
            double travel = SharedState::STAGEOFFSETTO0 - rig.camera->rightBound() + lastStep;
            engine::Rect start = layer->boundsInParent();
            EXPECT_LE(start.x, SharedState::STAGEOFFSETTO0 - lastStep / divisor)
                << width << " " << look;
            EXPECT_GE(start.right() - travel / divisor, SharedState::STAGEOFFSETTO0 + width)
                << width << " " << look;
            EXPECT_GE(start.bottom(), 525) << width << " " << look;
        }
    }
}

}  // namespace
