// What the player sees does not depend on how the frame is drawn: the title, a level in motion,
// the garage in the middle of a step and the results, drawn the fast way (cached layers, turned
// pixels, covered areas skipped) match the same state drawn plainly as vectors over a cleared
// frame, within a small tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/display/Shape.h"
#include "engine/display/TextField.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace {

constexpr int32_t kW = 1280, kH = 720;

int channel(uint32_t p, int shift) { return int(p >> shift & 0xFF); }

struct Difference {
    int32_t pixels = 0;  // past the tolerance in some channel
    double mean = 0;     // mean channel difference over the frame
};

Difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    Difference d;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        bool off = false;
        for (int shift : {0, 8, 16}) {
            int diff = std::abs(channel(a[i], shift) - channel(b[i], shift));
            sum += diff;
            off = off || diff > tolerance;
        }
        d.pixels += off;
    }
    d.mean = sum / (3.0 * double(a.size()));
    return d;
}

class FrameLook : public ::testing::Test {
protected:
    void SetUp() override {
        game_.toTitle();
        GameHarness::putPanelOnline();
    }
    // The frame as the window draws it: frame after frame, so layers are made and reused.
    std::vector<uint32_t> fast() {
        std::vector<uint32_t> out(size_t(kW) * kH, 0x12345678);
        for (int i = 0; i < 3; ++i) game_.app().render(out.data(), kW, kH, kW * 4);
        return out;
    }
    std::vector<uint32_t> plain() {
        engine::Renderer vectors;
        vectors.setCaching(false);
        auto& opts = game_.app().options();
        vectors.setFonts(opts.fontPath, opts.fontBoldPath);
        std::vector<uint32_t> out(size_t(kW) * kH, 0x12345678);
        vectors.render(game_.app().stage(), out.data(), kW, kH, kW * 4);
        return out;
    }
    std::string top() { return game_.topScreen(); }
    GameHarness game_;
};

TEST_F(FrameLook, EveryScreenLooksTheSameDrawnFastOrPlain) {
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> reach;
    };
    auto play = [](GameHarness& g) {
        g.app().run([&] { g.root().playGame(1); });
        SharedState::isUp = true;
    };
    const Case cases[] = {
        {"title", [](GameHarness& g) { g.frames(10); }},
        {"level in motion",
         [&](GameHarness& g) {
             play(g);
             // Drawn every frame on the way, as in the window, so the cache follows the drive.
             for (int i = 0; i < 120; ++i) {
                 g.frames(1);
                 fast();
             }
         }},
        {"garage mid-step",
         [](GameHarness& g) {
             g.app().run([&] { g.show(GameHarness::Screen::Select); });
             g.frames(60);
             g.app().run([&] { g.app().input().swipe(-1); });
             g.frames(12);
         }},
        {"results",
         [&](GameHarness& g) {
             play(g);
             g.frames(30);
             g.run()->levelPass = true;
             g.until([&] { return top() == "Win"; });
             g.frames(150);
         }},
    };
    for (const Case& c : cases) {
        c.reach(game_);
        const auto drawn = fast();
        const Difference d = compare(drawn, plain(), 48);
        // Turned parts are resampled and layers drawn at a fraction of a pixel: edges may
        // differ a little, nothing else.
        EXPECT_LT(d.pixels, kW * kH / 100) << c.name;
        EXPECT_LT(d.mean, 1.0) << c.name;
    }
}

TEST_F(FrameLook, TheLivesNumberStaysInItsPlaceAsItCountsDown) {
    // The set-up writes the lives with a blank before them (" 10"), a lost life as the bare
    // number ("9"): the number the player watches must not jump aside when it changes.
    game_.app().run([&] { game_.root().playGame(1); });
    game_.frames(5);
    const auto life = game_.run()->interfata->child<engine::TextField>("life");
    ASSERT_TRUE(life);
    auto drawnWith = [&](const std::string& text) {
        life->setText(text);
        return plain();
    };
    const auto without = drawnWith("");
    // The middle of the columns the text's ink changes, in pixels.
    auto middle = [&](const std::string& text) {
        const auto with = drawnWith(text);
        int32_t left = kW, right = -1;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (with[size_t(y) * kW + x] != without[size_t(y) * kW + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_LE(left, right) << '"' << text << "\" draws nothing";
        return (left + right) / 2.0;
    };
    // A digit of the lives is about 27 pixels wide here: the number may shift by the half
    // blank, never by a whole digit or more.
    const double ten = middle(" 10");
    for (const char* text : {"9", "1", "0"}) EXPECT_NEAR(middle(text), ten, 13) << text;
}

TEST_F(FrameLook, OnlyAFrameThatLooksDifferentIsDrawnAgain) {
    auto& app = game_.app();
    std::vector<uint32_t> out(size_t(kW) * kH);
    auto drawn = [&] { app.render(out.data(), kW, kH, kW * 4); };
    EXPECT_TRUE(app.frameChanged(kW, kH)) << "nothing drawn yet";
    drawn();
    // The results at rest: frame after frame, nothing to draw.
    game_.app().run([&] { game_.root().playGame(1); });
    game_.frames(30);
    game_.run()->levelPass = true;
    game_.until([&] { return top() == "Win"; });
    game_.frames(150);
    drawn();
    for (int i = 0; i < 30; ++i) {
        game_.frames(1);
        EXPECT_FALSE(app.frameChanged(kW, kH)) << "frame " << i << " at rest";
    }
    EXPECT_TRUE(app.frameChanged(kW, kH + 1)) << "another size";
    // A button held down is drawn pressed in; let go, it is drawn as before.
    auto button = std::make_shared<engine::Shape>();
    button->graphics.beginFill(0xFF0000);
    button->graphics.drawRect(300, 200, 100, 60);
    button->graphics.endFill();
    button->buttonMode = true;
    app.stage().addChild(button);
    drawn();
    EXPECT_FALSE(app.frameChanged(kW, kH));
    button->setPressed(true);  // as a touch on it does
    EXPECT_TRUE(app.frameChanged(kW, kH)) << "held down";
    drawn();
    EXPECT_FALSE(app.frameChanged(kW, kH));
    button->setPressed(false);
    EXPECT_TRUE(app.frameChanged(kW, kH)) << "let go";
    // A text that changes, in a cached layer or not, is a change.
    auto text = std::make_shared<engine::TextField>();
    text->setText("a");
    app.stage().addChild(text);
    drawn();
    text->setText("b");
    EXPECT_TRUE(app.frameChanged(kW, kH)) << "a new text";
}

}  // namespace
