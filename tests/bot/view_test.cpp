// The measures of what the player sees: art measured by points that turn with it, and shares
// of them on the screen, under the pedals and under the head-up display; the pick-ups and signs
// of a level clip found by the symbols its art names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "engine/display/Container.h"
#include "engine/display/Shape.h"
#include "tools/levelbot/LevelMarks.h"
#include "tools/levelbot/ScreenView.h"

namespace {

using engine::Rect;

// A bar 100 x 20 on a container at (300, 200), turned a quarter turn: it stands 20 wide and
// 100 tall about its corner.
struct TurnedBar {
    std::shared_ptr<engine::Container> holder = std::make_shared<engine::Container>();
    std::shared_ptr<engine::Shape> bar = std::make_shared<engine::Shape>();
    TurnedBar() {
        bar->graphics.beginFill(0xff0000);
        bar->graphics.drawRect(0, 0, 100, 20);
        bar->setRotation(90);
        holder->x = 300;
        holder->y = 200;
        holder->addChild(bar);
    }
};

TEST(ScreenView, ArtIsMeasuredByPointsThatTurnWithIt) {
    TurnedBar t;
    const auto points = ScreenView::samples(*t.bar, 10, 2);
    ASSERT_EQ(points.size(), 20u);
    for (const auto& p : points) {
        EXPECT_GT(p.x, 280);
        EXPECT_LT(p.x, 300);
        EXPECT_GT(p.y, 200);
        EXPECT_LT(p.y, 300);
    }
    // A disc keeps the points inside the ellipse its bounds hold: the corners go.
    EXPECT_LT(ScreenView::samples(*t.bar, 8, 8, true).size(), 64u);
}

TEST(ScreenView, SharesOnTheScreenUnderAPedalAndUnderTheHud) {
    TurnedBar t;
    const auto points = ScreenView::samples(*t.bar, 10, 2);  // x 280..300, y 200..300
    struct Case {
        const char* what;
        Rect screen;
        std::vector<Rect> pedals, hud;
        double shown, underPedal, underHud, covered, visible;
    };
    const Case cases[] = {
        {"all in view", Rect::of(0, 0, 700, 525), {}, {}, 1, 0, 0, 0, 1},
        {"the lower half off the bottom", Rect::of(0, 0, 700, 250), {}, {}, 0.5, 0, 0, 0, 0.5},
        {"a pedal over its lower fifth",
         Rect::of(0, 0, 700, 525),
         {Rect::of(250, 280, 100, 100)},
         {},
         1,
         0.2,
         0,
         0.2,
         0.8},
        {"the HUD over its top and a pedal over its foot",
         Rect::of(0, 0, 700, 525),
         {Rect::of(250, 280, 100, 100)},
         {Rect::of(0, 0, 700, 240)},
         1,
         0.2,
         0.4,
         0.6,
         0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenView view(c.screen, c.pedals, c.hud);
        EXPECT_NEAR(view.shown(points), c.shown, 1e-9);
        EXPECT_NEAR(view.underPedal(points), c.underPedal, 1e-9);
        EXPECT_NEAR(view.underHud(points), c.underHud, 1e-9);
        EXPECT_NEAR(view.covered(points), c.covered, 1e-9);
        EXPECT_NEAR(view.visible(points), c.visible, 1e-9);
    }
}

TEST(LevelMarks, PickUpsAndSignsAreFoundAmongTheGroundLayersChildren) {
    std::random_device rd;
    const auto file = std::filesystem::temp_directory_path() /
                      ("vellamunt-marks-" + std::to_string(rd()) + ".json");
    std::ofstream(file) << R"({"symbols": {"Level3": {"children": [
        {"name": "carPosition1", "shape": {}},
        {"name": "bg", "children": [
            {"name": "ground", "shape": {}},
            {"symbol": "sceneryPine"},
            {"symbol": "pickupNos1"},
            {"symbol": "scenerySignSaw"},
            {"symbol": "pickupNos"}]}]}}})";
    const auto marks = LevelMarks::of(3, file.string());
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].index, 2u);
    EXPECT_EQ(marks[0].symbol, "pickupNos1");
    EXPECT_EQ(marks[1].index, 3u);
    EXPECT_EQ(marks[2].index, 4u);
    EXPECT_TRUE(LevelMarks::of(4, file.string()).empty());
    EXPECT_TRUE(LevelMarks::of(3, file.string() + ".missing").empty());
    std::filesystem::remove(file);
}

}  // namespace
