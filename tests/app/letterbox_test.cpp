// A window resized after the game laid itself out shows the whole laid-out view, letterboxed:
// every control the player had at the start stays on screen, and nothing from the margins the
// layout kept off screen (the closed promotion panel) comes into sight.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/Stage.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "screens/ScreenControl.h"

namespace {

struct Frame {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    uint32_t at(double x, double y) const { return pixels[size_t(y) * width + size_t(x)]; }
    // Every pixel of the rectangle is opaque black.
    bool black(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (pixels[size_t(y) * width + x] != 0xFF000000u) return false;
        return true;
    }
};

class Letterbox : public ::testing::Test {
protected:
    void SetUp() override {
        game_.toTitle();
        GameHarness::putPanelOnline();
        game_.app().run([&] { game_.root().playGame(1); });
        game_.frames(20);
    }
    // The window at another size: the stage's screen follows it, as the front end does.
    Frame resized(int32_t w, int32_t h) {
        game_.app().stage().setScreenSize(w, h);
        Frame f{w, h, std::vector<uint32_t>(size_t(w) * h)};
        game_.app().render(f.pixels.data(), w, h, w * 4);
        return f;
    }
    GameHarness game_;  // laid out for 1280 x 720
};

TEST_F(Letterbox, TheLaidOutViewFitsWholeIntoAResizedWindow) {
    struct Case {
        int32_t w, h;
        int32_t barX, barY;  // the width of each bar at the sides, the height at top and bottom
    };
    const Case cases[] = {
        {1000, 750, 0, 94},   // taller: bars above and below
        {1600, 720, 160, 0},  // wider: bars left and right
        {640, 360, 0, 0},     // the same shape, smaller: no bars
        {2560, 1440, 0, 0},   // and larger
    };
    auto& stage = game_.app().stage();
    auto pedals = game_.run()->screencontrol;
    ASSERT_TRUE(pedals);
    for (const Case& c : cases) {
        Frame f = resized(c.w, c.h);
        const engine::Stage::View view = stage.view();
        EXPECT_NEAR(view.shown.width, c.w - 2 * c.barX, 1) << c.w << "x" << c.h;
        EXPECT_NEAR(view.shown.height, c.h - 2 * c.barY, 1) << c.w << "x" << c.h;
        EXPECT_NEAR(view.scale, 720.0 / 525 * (view.shown.height / 720), 1e-9);
        if (c.barY > 0) {
            EXPECT_TRUE(f.black(0, 0, c.w, c.barY - 1)) << "the top bar at " << c.w << "x" << c.h;
            EXPECT_TRUE(f.black(0, c.h - c.barY + 1, c.w, c.h)) << "the bottom bar";
        }
        if (c.barX > 0) {
            EXPECT_TRUE(f.black(0, 0, c.barX - 1, c.h)) << "the left bar at " << c.w << "x" << c.h;
            EXPECT_TRUE(f.black(c.w - c.barX + 1, 0, c.w, c.h)) << "the right bar";
        }
        // Each pedal and the head-up panel lie wholly inside the view, and show there.
        for (engine::MovieClip* part :
             {pedals->accPedal.get(), pedals->backPedal.get(), pedals->upPedal.get(),
              pedals->downPedal.get(), game_.run()->interfata.get()}) {
            ASSERT_TRUE(part);
            engine::Rect r = part->getBounds(nullptr);
            engine::Point tl = stage.stageToScreen({r.x, r.y});
            engine::Point br = stage.stageToScreen({r.right(), r.bottom()});
            EXPECT_TRUE(view.shown.contains(tl.x, tl.y) && view.shown.contains(br.x, br.y))
                << part->name << " leaves the window at " << c.w << "x" << c.h;
            engine::Point mid = stage.stageToScreen({r.x + r.width / 2, r.y + r.height / 2});
            EXPECT_NE(f.at(mid.x, mid.y), 0xFF000000u) << part->name << " is not drawn";
        }
    }
}

TEST_F(Letterbox, TheScreenItWasLaidOutForShowsTheSameAsBefore) {
    auto& stage = game_.app().stage();
    const engine::Stage::View view = stage.viewFor(1280, 720);
    EXPECT_FALSE(view.letterboxed);
    EXPECT_EQ(view.scale, 720.0 / 525);
    EXPECT_EQ(view.offset.x, (1280 - 700 * (720.0 / 525)) / 2);
    EXPECT_EQ(view.offset.y, 0);
    // A stage never laid out for a screen fits the design area to any shape, cutting nothing.
    engine::Stage plain;
    plain.setScreenSize(1000, 750);
    EXPECT_FALSE(plain.view().letterboxed);
    EXPECT_EQ(plain.viewScale(), 1000.0 / 700);
}

TEST_F(Letterbox, APointOnTheViewMapsBackToTheSameStagePoint) {
    auto& stage = game_.app().stage();
    stage.setScreenSize(1000, 750);
    const engine::Point design{123.5, 456.25};
    const engine::Point back = stage.screenToStage(stage.stageToScreen(design));
    EXPECT_NEAR(back.x, design.x, 1e-9);
    EXPECT_NEAR(back.y, design.y, 1e-9);
    // The shown area is the 16:9 view the game laid out, whatever the window's shape.
    const engine::Rect area = stage.shownArea();
    EXPECT_NEAR(area.width / area.height, 1280.0 / 720, 1e-9);
    EXPECT_NEAR(area.height, 525, 1e-9);
}

}  // namespace
