#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/display/Bitmap.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Shape.h"
#include "engine/display/TextField.h"
#include "engine/library/Library.h"
#include "engine/render/ImageTarget.h"
#include "engine/render/InkRuns.h"
#include "engine/render/Occlusion.h"
#include "engine/render/Renderer.h"
#include "engine/render/TurnedPainter.h"

namespace {

namespace fs = std::filesystem;
using engine::Container;
using engine::Renderer;
using engine::Shape;
using engine::Stage;
using engine::TextField;
using ::testing::HasSubstr;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;

int channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

std::shared_ptr<Shape> rect(double x, double y, double w, double h, uint32_t color,
                            double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics.beginFill(color, alpha);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    return s;
}

std::shared_ptr<TextField> text(const std::string& value, engine::TextFormat::Align align = {},
                                double outline = 0) {
    auto t = std::make_shared<TextField>();
    t->setText(value);
    t->format.size = 30;
    t->format.bold = true;
    t->format.align = align;
    t->format.outline = outline;
    t->boxWidth = 300;
    t->boxHeight = 60;
    return t;
}

class RenderTest : public ::testing::Test {
protected:
    // Renders the stage into a fresh buffer of the screen's size.
    void render(int w, int h) {
        width = w;
        height = h;
        stage.setScreenSize(w, h);
        pixels.assign(size_t(w) * size_t(h), 0x12345678);  // garbage the frame must cover
        renderer.render(stage, pixels.data(), w, h, w * 4);
    }
    // The same stage drawn by a renderer that caches nothing.
    std::vector<uint32_t> vectorFrame() {
        plain.setCaching(false);
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        plain.render(stage, out.data(), width, height, width * 4);
        return out;
    }
    uint32_t px(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Pixels within the area that are not black.
    int inked(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += px(x, y) != kBlack;
        return n;
    }
    // Mean x of the non-black pixels.
    double inkCentreX() const {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (px(x, y) != kBlack) sum += x, ++n;
        return n ? sum / n : -1;
    }
    // Largest difference of any channel between this frame and another.
    int maxDifference(const std::vector<uint32_t>& other) const {
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            for (int shift : {0, 8, 16, 24})
                worst =
                    std::max(worst, std::abs(channel(pixels[i], shift) - channel(other[i], shift)));
        return worst;
    }

    // Pixels where some channel differs by more than the tolerance.
    int differing(const std::vector<uint32_t>& other, int tolerance) const {
        int n = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            for (int shift : {0, 8, 16, 24})
                if (std::abs(channel(pixels[i], shift) - channel(other[i], shift)) > tolerance) {
                    ++n;
                    break;
                }
        return n;
    }

    std::shared_ptr<Stage> stagePtr = std::make_shared<Stage>();
    Stage& stage = *stagePtr;
    Renderer renderer;
    Renderer plain;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

TEST_F(RenderTest, ShowAllPutsTheDesignAreaInTheMiddleAndTheRestOfThePlaneBeside) {
    stage.addChild(rect(0, 0, 100, 100, 0xFF0000));
    stage.addChild(rect(-110, 200, 100, 50, 0x00FF00));  // left of the design area
    stage.addChild(rect(710, 200, 100, 50, 0x0000FF));   // right of it
    render(1280, 720);
    // 720 / 525 = 1.3714 px a unit; the design area spans x 160..1120.
    EXPECT_EQ(px(161, 1), kRed);
    EXPECT_EQ(px(296, 136), kRed);
    EXPECT_EQ(px(158, 50), kBlack);
    EXPECT_EQ(px(299, 50), kBlack);
    EXPECT_EQ(px(250, 139), kBlack);
    EXPECT_EQ(px(100, 300), 0xFF00FF00u);   // design x -43.8
    EXPECT_EQ(px(1200, 300), 0xFF0000FFu);  // design x 758.3
    EXPECT_EQ(px(5, 700), kBlack);          // the background is black
}

TEST_F(RenderTest, AHeldButtonDrawsSmallerAboutItsMiddleAndComesBack) {
    // A button inside a cached screen, itself cached: both layers must follow the press.
    auto screen = std::make_shared<Container>();
    screen->cacheAsBitmap = true;
    auto button = std::make_shared<Container>();
    button->addChild(rect(200, 100, 300, 200, 0xFF0000));
    button->cacheAsBitmap = true;
    screen->addChild(button);
    stage.addChild(screen);

    render(700, 525);
    const std::vector<uint32_t> up = pixels;
    const int area = inked(0, 0, 700, 525);
    EXPECT_EQ(area, 300 * 200);

    button->setPressed(true);  // held, but no button: drawn as it is
    render(700, 525);
    EXPECT_EQ(maxDifference(up), 0);

    button->buttonMode = true;
    for (int frame = 0; frame < 3; ++frame) {  // vectors first, then the layers made anew
        render(700, 525);
        EXPECT_NEAR(inked(0, 0, 700, 525), area * 0.92 * 0.92, 600) << frame;
        EXPECT_NEAR(inkCentreX(), 350, 0.5) << frame;
        EXPECT_EQ(px(204, 104), kBlack);  // the corners draw in
        EXPECT_EQ(px(350, 200), kRed);
    }
    EXPECT_LE(maxDifference(vectorFrame()), 2);

    button->setPressed(false);
    render(700, 525);
    EXPECT_EQ(differing(up, 2), 0);
}

TEST_F(RenderTest, AlphaBlendsAndGroupsFadeAsOnePicture) {
    stage.addChild(rect(0, 0, 100, 100, 0xFFFFFF, 0.5));  // paint alpha
    auto half = rect(100, 0, 100, 100, 0xFFFFFF);
    half->alpha = 0.5;  // object alpha
    stage.addChild(half);
    // Two overlapping opaque rects in a half-faded container: the overlap is no brighter.
    auto group = std::make_shared<Container>();
    group->addChild(rect(200, 0, 100, 100, 0xFF0000));
    group->addChild(rect(250, 0, 100, 100, 0xFF0000));
    group->alpha = 0.5;
    stage.addChild(group);
    render(700, 525);
    for (auto [x, y] : {std::pair{50, 50}, {150, 50}}) {
        EXPECT_NEAR(channel(px(x, y), 16), 128, 1);
        EXPECT_NEAR(channel(px(x, y), 0), 128, 1);
        EXPECT_EQ(channel(px(x, y), 24), 255);
    }
    EXPECT_NEAR(channel(px(225, 50), 16), 128, 1);
    EXPECT_EQ(px(275, 50), px(225, 50));
    EXPECT_EQ(px(325, 50), px(225, 50));
}

TEST_F(RenderTest, HiddenFadedAndFlattenedObjectsDrawNothing) {
    auto hidden = rect(0, 0, 100, 100, 0xFF0000);
    hidden->visible = false;
    stage.addChild(hidden);
    auto parent = std::make_shared<Container>();
    parent->visible = false;
    parent->addChild(rect(100, 0, 100, 100, 0xFF0000));
    stage.addChild(parent);
    auto clear = rect(200, 0, 100, 100, 0xFF0000);
    clear->alpha = 0;
    stage.addChild(clear);
    // Scaled to nothing: Cairo cannot use such a matrix, and what follows must still draw.
    auto flat = rect(300, 0, 100, 100, 0xFF0000);
    flat->scaleX = 0;
    stage.addChild(flat);
    stage.addChild(rect(400, 0, 100, 100, 0x00FF00));
    render(700, 525);
    EXPECT_EQ(inked(0, 0, 400, 525), 0);
    EXPECT_EQ(px(450, 50), 0xFF00FF00u);
}

TEST_F(RenderTest, TransformsPlaceShapes) {
    auto parent = std::make_shared<Container>();
    parent->x = 300;
    parent->y = 200;
    parent->scaleX = 2;
    auto child = rect(0, 0, 10, 10, 0xFF0000);
    child->setRotation(90);  // now covers x -10..0, y 0..10 in the parent
    parent->addChild(child);
    stage.addChild(parent);
    render(700, 525);
    EXPECT_EQ(px(285, 205), kRed);  // parent x -7.5 -> stage 285
    EXPECT_EQ(px(305, 205), kBlack);
    EXPECT_EQ(inked(0, 0, 700, 525), 20 * 10);
}

TEST_F(RenderTest, GradientsAndStrokes) {
    auto shape = std::make_shared<Shape>();
    engine::Paint g;
    g.kind = engine::Paint::Kind::Linear;
    g.x0 = 0, g.x1 = 200;
    g.stops = {{0, 0xFF0000, 1}, {1, 0x0000FF, 1}};
    shape->graphics.beginGradientFill(g);
    shape->graphics.drawRect(0, 0, 200, 50);
    shape->graphics.endFill();
    shape->graphics.lineStyle(6, 0x00FF00);
    shape->graphics.drawRect(300, 100, 100, 100);  // stroke only
    stage.addChild(shape);
    render(700, 525);
    EXPECT_GT(channel(px(5, 25), 16), 240);
    EXPECT_LT(channel(px(5, 25), 0), 15);
    EXPECT_GT(channel(px(195, 25), 0), 240);
    EXPECT_EQ(px(300, 150), 0xFF00FF00u);
    EXPECT_EQ(px(350, 150), kBlack);
}

TEST_F(RenderTest, BitmapsDrawTheirPixels) {
    auto data = std::make_shared<engine::BitmapData>(2, 1);
    data->pixels = {0xFFFF0000, 0x80000080};  // opaque red, half-transparent blue (premultiplied)
    auto bitmap = std::make_shared<engine::Bitmap>(data);
    bitmap->smoothing = false;
    bitmap->scaleX = bitmap->scaleY = 10;
    stage.addChild(bitmap);
    render(700, 525);
    EXPECT_EQ(px(5, 5), kRed);
    EXPECT_EQ(px(15, 5), 0xFF000080u);
    EXPECT_EQ(px(25, 5), kBlack);
}

TEST_F(RenderTest, TextDrawsInsideItsBoxAlignedAsAsked) {
    struct Case {
        engine::TextFormat::Align align;
        double lo, hi;  // where the ink's centre falls in the 300 px box
    };
    for (Case c : {Case{engine::TextFormat::Align::Left, 0, 100},
                   Case{engine::TextFormat::Align::Center, 130, 170},
                   Case{engine::TextFormat::Align::Right, 200, 300}}) {
        stage.removeChildren();
        auto t = text("Hi", c.align, 2);
        t->format.color = 0xFFFFFF;
        stage.addChild(t);
        render(700, 525);
        EXPECT_GT(inked(0, 0, 300, 60), 200);
        EXPECT_EQ(inked(0, 64, 700, 525) + inked(304, 0, 700, 60), 0);
        double centre = inkCentreX();
        EXPECT_GT(centre, c.lo);
        EXPECT_LT(centre, c.hi);
    }
}

TEST_F(RenderTest, TextIsCentredFromTopToBottom) {
    auto t = text("HHHH");
    t->boxHeight = 200;
    stage.addChild(t);
    render(700, 525);
    int top = -1, bottom = -1;
    for (int y = 0; y < 200; ++y)
        if (inked(0, y, 300, y + 1) > 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2.0, 100, 6);
}

TEST_F(RenderTest, AMissingFontFileGetsAMessageAndTheDefaultFont) {
    stage.addChild(text("Hi"));
    render(700, 525);
    auto withDefault = pixels;
    renderer.setFonts("/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf");
    ::testing::internal::CaptureStderr();
    render(700, 525);
    render(700, 525);  // once is enough
    std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(messages, HasSubstr("cannot load the font /nonexistent/Bold.ttf"));
    EXPECT_EQ(messages.find("Bold.ttf"), messages.rfind("Bold.ttf"));
    EXPECT_EQ(maxDifference(withDefault), 0);
}

// A subtree with something of everything, cached or not.
std::shared_ptr<Container> busySubtree() {
    auto root = std::make_shared<engine::MovieClip>();
    auto shape = std::make_shared<Shape>();
    engine::Paint g;
    g.kind = engine::Paint::Kind::Radial;
    g.x0 = 60, g.y0 = 60, g.r = 60;
    g.stops = {{0, 0xFFFF00, 1}, {1, 0xFF00FF, 0.5}};
    shape->graphics.lineStyle(5, 0x202040);
    shape->graphics.beginGradientFill(g);
    shape->graphics.drawCircle(60, 60, 55);
    shape->graphics.beginFill(0x33CC33, 0.8);
    shape->graphics.drawRoundRect(30, 90, 150, 40, 12);
    root->addChild(shape);
    auto label = text("Cached", engine::TextFormat::Align::Center, 3);
    label->y = 40;
    root->addChild(label);
    auto inner = std::make_shared<Container>();
    inner->x = 200;
    inner->setRotation(20);
    inner->alpha = 0.6;
    inner->addChild(rect(0, 0, 60, 30, 0x3366FF));
    inner->addChild(rect(20, 10, 60, 30, 0xFF6633));
    root->addChild(inner);
    return root;
}

TEST_F(RenderTest, ACachedSubtreeDrawsAsItWouldUncached) {
    auto subtree = busySubtree();
    subtree->x = 100;  // whole pixels: the cache is painted at whole-pixel offsets
    subtree->y = 80;
    subtree->cacheAsBitmap = true;
    stage.addChild(rect(0, 0, 700, 525, 0x446688));
    stage.addChild(subtree);

    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesMade, 1);
    EXPECT_LE(maxDifference(vectorFrame()), 2);
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesMade, 0);
    EXPECT_EQ(renderer.stats().layerTilesPainted, 1);
    EXPECT_LE(maxDifference(vectorFrame()), 2);

    // Moving the cached root moves its pixels: nothing is made again.
    subtree->x = 140;
    subtree->y = 60;
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesMade, 0);
    EXPECT_LE(maxDifference(vectorFrame()), 2);

    // A change inside shows at once; while it keeps changing it is drawn as vectors (but for
    // its text, which is kept as pixels of its own), and the layer is made again once it holds
    // still.
    auto inner = subtree->getChildAt(2);
    for (double x : {260.0, 200.0, 230.0}) {
        inner->x = x;
        render(700, 525);
        EXPECT_EQ(renderer.stats().layerTilesPainted, 1);
        EXPECT_LE(maxDifference(vectorFrame()), 2);
    }
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesMade, 1);
    EXPECT_LE(maxDifference(vectorFrame()), 2);

    // So does a change of text, and of a clip's frame.
    std::static_pointer_cast<TextField>(subtree->getChildAt(1))->setText("Changed");
    render(700, 525);
    EXPECT_LE(maxDifference(vectorFrame()), 2);

    // A fade of the cached root itself is applied when its pixels are painted.
    subtree->alpha = 0.5;
    render(700, 525);
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesPainted, 1);
    EXPECT_LE(maxDifference(vectorFrame()), 2);
}

// A level's ground, 6580 x 350 units, at 2.6 px a unit: 17108 px wide.
std::shared_ptr<Container> groundLayer() {
    auto ground = std::make_shared<Container>();
    auto shape = std::make_shared<Shape>();
    shape->graphics.lineStyle(4, 0x000000);
    shape->graphics.beginFill(0x886633);
    std::vector<engine::Point> outline{{0, 350}};
    for (int i = 0; i <= 110; ++i) outline.push_back({i * 59.8, 150 + 60 * std::sin(i * 0.7)});
    outline.push_back({6580, 350});
    shape->graphics.drawPolygon(outline);
    ground->addChild(shape);
    ground->scaleX = ground->scaleY = 2.6;
    ground->x = -3000;
    ground->y = -200;
    ground->cacheAsBitmap = true;
    return ground;
}

TEST_F(RenderTest, AWideLayerIsKeptInTilesAndOnlyTheVisibleOnesAreMade) {
    auto ground = groundLayer();
    stage.addChild(ground);

    render(700, 525);
    // The screen (700 x 525) meets at most 3 x 3 tiles of 512 px.
    int32_t first = renderer.stats().layerTilesMade;
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 9);
    EXPECT_LE(renderer.stats().cacheBytes, size_t(9 * 512 * 512 * 4));
    // Far from the origin, Cairo's edges can come out a shade apart on a few pixels.
    EXPECT_LE(differing(vectorFrame(), 2), 60);
    EXPECT_LE(maxDifference(vectorFrame()), 16);

    // Scrolling by whole pixels reuses the tiles and makes only those coming into view.
    ground->x -= 300;
    render(700, 525);
    EXPECT_LT(renderer.stats().layerTilesMade, first);
    EXPECT_LE(differing(vectorFrame(), 2), 60);
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesMade, 0);
}

TEST_F(RenderTest, ThePreloaderBarGrowsWithItsFrames) {
    engine::Library lib;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(lib.loadFolder(std::string(VM_ASSET_DIR) + "/library"));
    ::testing::internal::GetCapturedStderr();
    auto bar = lib.createAs<engine::MovieClip>("preloaderBar");
    ASSERT_TRUE(bar);
    stage.addChild(bar);
    std::vector<int> lit;
    for (int32_t frame : {10, 50, 100}) {
        bar->gotoAndStop(frame);
        render(700, 525);
        // Count the bar's warm pixels along its middle row.
        int n = 0;
        for (int x = 0; x < 420; ++x)
            n += channel(px(x, 15), 16) > 200 && channel(px(x, 15), 0) < 160;
        lit.push_back(n);
    }
    EXPECT_NEAR(lit[0], 39, 4);
    EXPECT_NEAR(lit[1], 195, 4);
    EXPECT_NEAR(lit[2], 390, 4);
}

TEST_F(RenderTest, ALayerStandingAtAFractionOfAPixelShowsWhatItsVectorsWould) {
    stage.addChild(rect(0, 0, 700, 525, 0x446688));
    auto subtree = busySubtree();
    subtree->x = 100.37;
    subtree->y = 80.61;
    subtree->cacheAsBitmap = true;
    stage.addChild(subtree);
    render(700, 525);
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesPainted, 1);
    EXPECT_LE(maxDifference(vectorFrame()), 2);

    // Moved by whole pixels it is the same picture, moved by less it is painted at the nearest
    // whole pixel: either way nothing is made again.
    for (double dx : {3.0, 0.3}) {
        subtree->x += dx;
        render(700, 525);
        EXPECT_EQ(renderer.stats().layerTilesMade, 0);
    }
    subtree->x -= 0.3;
    render(700, 525);
    EXPECT_LE(maxDifference(vectorFrame()), 2);
}

// A wheel: a disc with spokes and a rim, in its own cached clip.
std::shared_ptr<Container> wheel() {
    auto clip = std::make_shared<engine::MovieClip>();
    auto shape = std::make_shared<Shape>();
    shape->graphics.lineStyle(6, 0x202020);
    shape->graphics.beginFill(0xCCCCCC);
    shape->graphics.drawCircle(0, 0, 50);
    shape->graphics.endFill();
    shape->graphics.lineStyle(4, 0xAA2222);
    for (int i = 0; i < 3; ++i) {
        double a = i * 3.14159265 / 3;
        shape->graphics.moveTo(-45 * std::cos(a), -45 * std::sin(a));
        shape->graphics.lineTo(45 * std::cos(a), 45 * std::sin(a));
    }
    clip->addChild(shape);
    clip->cacheAsBitmap = true;
    return clip;
}

TEST_F(RenderTest, ATurningLayerIsPaintedTurnedFromThePixelsItHas) {
    stage.addChild(rect(0, 0, 700, 525, 0x446688));
    auto plain = wheel();
    plain->x = 150.4;
    plain->y = 200.7;
    stage.addChild(plain);
    // And one inside a fading parent, which draws into a group of its own.
    auto fading = std::make_shared<Container>();
    fading->alpha = 0.5;
    fading->x = 300;
    auto inFade = wheel();
    inFade->x = 150;
    inFade->y = 300;
    fading->addChild(inFade);
    stage.addChild(fading);
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesMade, 2);

    for (double degrees : {12.5, 47.0, 133.0, -90.0}) {
        plain->setRotation(degrees);
        inFade->setRotation(degrees);
        render(700, 525);
        EXPECT_EQ(renderer.stats().layerTilesMade, 0) << degrees;
        EXPECT_EQ(renderer.stats().layerTilesPainted, 2) << degrees;
        // Resampled, the edges come out a little softer than vectors; nothing moves, which
        // would leave whole edges far apart.
        EXPECT_LE(maxDifference(vectorFrame()), 80) << degrees;
        EXPECT_LE(differing(vectorFrame(), 32), 150) << degrees;
        EXPECT_LE(differing(vectorFrame(), 16), 1200) << degrees;
    }

    // A new scale is a new picture: drawn as vectors while it changes, then made again.
    plain->scaleX = plain->scaleY = 1.5;
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesPainted, 1);
    render(700, 525);
    EXPECT_EQ(renderer.stats().layerTilesMade, 1);
    EXPECT_LE(differing(vectorFrame(), 16), 1200);
}

TEST_F(RenderTest, TilesLetGoOfAreClearedBeforeTheyAreDrawnAgain) {
    auto ground = groundLayer();
    stage.addChild(ground);
    render(700, 525);
    // Far off, long enough for the first tiles to be let go of and their memory kept.
    ground->x -= 2000;
    for (int i = 0; i < 100; ++i) render(700, 525);
    size_t bytes = renderer.stats().cacheBytes;
    // New tiles reuse that memory: none of the old ground may show through.
    ground->x -= 2000;
    render(700, 525);
    EXPECT_GT(renderer.stats().layerTilesMade, 0);
    EXPECT_LE(renderer.stats().cacheBytes, bytes + size_t(9 * 512 * 512 * 4));
    EXPECT_LE(differing(vectorFrame(), 2), 60);
    EXPECT_LE(maxDifference(vectorFrame()), 16);
}

TEST_F(RenderTest, SubpathsOutOfSightAreLeftOutWithoutChangingThePicture) {
    auto shape = std::make_shared<Shape>();
    shape->graphics.beginFill(0xFF0000);
    shape->graphics.drawRect(-3000, 0, 100, 100);  // far off: left out
    shape->graphics.drawRect(-500, 0, 700, 100);   // across the left edge, with a hole on screen
    shape->graphics.drawRect(50, 20, 100, 60);
    shape->graphics.endFill();
    // A line off screen whose stroke is wide enough to reach in.
    shape->graphics.lineStyle(100, 0x00FF00);
    shape->graphics.moveTo(-40, 300);
    shape->graphics.lineTo(-40, 400);
    stage.addChild(shape);
    render(700, 525);
    EXPECT_EQ(px(20, 50), kRed);
    EXPECT_EQ(px(100, 50), kBlack);
    EXPECT_EQ(px(180, 50), kRed);
    EXPECT_EQ(px(5, 350), 0xFF00FF00u);
    EXPECT_EQ(px(15, 350), kBlack);
}

TEST_F(RenderTest, WhatALaterOpaqueLayerCoversIsNotPaintedYetTheFrameLooksTheSame) {
    // A sky, a ground over its lower half, a faded panel and a layer inside a faded group:
    // only opaque layers at full alpha may hide what lies under them.
    auto layer = [](double x, double y, double w, double h, uint32_t color) {
        auto c = std::make_shared<Container>();
        c->addChild(rect(x, y, w, h, color));
        c->cacheAsBitmap = true;
        return c;
    };
    stage.addChild(layer(-200, 0, 1100, 525, 0x88CCFF));  // wider than the screen
    auto ground = layer(-200, 300, 1100, 225, 0x664422);
    stage.addChild(ground);
    auto glass = layer(100, 250, 200, 200, 0xFFFFFF);
    glass->alpha = 0.5;
    stage.addChild(glass);
    auto faded = std::make_shared<Container>();
    faded->alpha = 0.5;
    faded->addChild(layer(400, 100, 150, 300, 0x00FF00));
    stage.addChild(faded);
    stage.addChild(layer(600, 450, 60, 40, 0xFF0000));  // a small one on top of the ground
    for (int frame = 0; frame < 3; ++frame) {
        render(933, 525);  // garbage first: what no layer covers must still be cleared
        EXPECT_LE(maxDifference(vectorFrame()), 2) << "frame " << frame;
    }
    // The ground moves off; the sky below it shows again.
    ground->y = 400;
    for (int frame = 0; frame < 3; ++frame) {
        render(933, 525);
        EXPECT_LE(maxDifference(vectorFrame()), 2) << "moved, frame " << frame;
    }
    // Every layer gone: the frame is black.
    stage.removeChildren();
    render(933, 525);
    EXPECT_EQ(inked(0, 0, 933, 525), 0);
}

TEST(RenderOcclusion, LaterLayersHideWhatTheyCoverAndOnlyThat) {
    engine::Occlusion o;
    o.reset(100);
    const int32_t sky = o.addLayer(), left = o.addLayer(), right = o.addLayer();
    o.addOpaque(left, {0, 50, 60, 100});
    o.addOpaque(right, {60, 70, 120, 100});  // touches the left one: the rows join
    o.addOpaque(right, {200, 0, 210, 10});   // apart from the run of its rows, narrower
    o.finish();
    auto parts = [&](int32_t layer, engine::Occlusion::Box box) {
        std::vector<std::array<int32_t, 4>> out;
        o.visible(layer, box, [&](const engine::Occlusion::Box& b) {
            out.push_back({b.x0, b.y0, b.x1, b.y1});
        });
        return out;
    };
    using Boxes = std::vector<std::array<int32_t, 4>>;
    EXPECT_EQ(parts(sky, {0, 0, 120, 100}),
              (Boxes{{0, 0, 120, 50}, {60, 50, 120, 70}}));  // rows 70 on wholly covered
    EXPECT_EQ(parts(-1, {0, 0, 120, 100}), parts(sky, {0, 0, 120, 100}));
    EXPECT_EQ(parts(left, {0, 60, 100, 80}), (Boxes{{0, 60, 100, 70}, {0, 70, 60, 80}}));
    EXPECT_EQ(parts(right, {0, 0, 120, 100}), (Boxes{{0, 0, 120, 100}})) << "nothing above it";
    EXPECT_EQ(parts(sky, {195, 0, 215, 5}), (Boxes{{195, 0, 200, 5}, {210, 0, 215, 5}}));
    EXPECT_EQ(parts(sky, {0, -20, 10, -10}), (Boxes{{0, -20, 10, -10}})) << "off the frame";
    EXPECT_FALSE(o.coversAny(right));
    EXPECT_TRUE(o.coversAny(-1));
}

TEST(RenderInkRuns, EachRowKeepsItsOpaqueAndBlendedRunsAndLeavesTheClearOut) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 60);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 20, 10, 200, 20);  // opaque rows 10..29, x 20..219
    cairo_rectangle(cr, 260, 10, 10, 20);  // opaque, too narrow to copy on its own
    cairo_rectangle(cr, 0, 50, 300, 2);    // whole rows opaque
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
    cairo_rectangle(cr, 220, 10, 30, 20);  // beside it, half transparent
    cairo_rectangle(cr, 254, 10, 6, 20);   // after a gap too short to step across
    cairo_rectangle(cr, 0, 40, 10, 5);     // rows 40..44
    cairo_fill(cr);
    cairo_destroy(cr);

    auto ink = engine::InkRuns::of(s);
    using Runs = std::vector<std::array<int32_t, 3>>;
    auto row = [&](int32_t y) {
        Runs out;
        for (auto* r = ink.rowBegin(y); r != ink.rowEnd(y); ++r)
            out.push_back({r->x0, r->x1, r->opaque ? 1 : 0});
        return out;
    };
    const std::pair<int32_t, Runs> rows[] = {
        {0, {}},
        {15, {{20, 220, 1}, {220, 270, 0}}},
        {42, {{0, 10, 0}}},
        {47, {}},
        {50, {{0, 300, 1}}},
    };
    for (const auto& [y, runs] : rows) EXPECT_EQ(row(y), runs) << "row " << y;
    // Opaque runs all of one colour are filled with it; the half-transparent ones are not.
    EXPECT_EQ(ink.rowBegin(15)->fill, 0xFFFF0000u);
    EXPECT_EQ((ink.rowBegin(15) + 1)->fill, 0u);
    engine::Rect b = ink.bounds();
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 10);
    EXPECT_EQ(b.right(), 300);
    EXPECT_EQ(b.bottom(), 52);

    // What it tells the occlusion it covers: each row's widest opaque run, rows joined.
    engine::Occlusion o;
    o.reset(100);
    const int32_t under = o.addLayer(), layer = o.addLayer();
    ink.addOpaque(o, layer, 5, 7);
    o.finish();
    EXPECT_TRUE(o.covers(under, {25, 17, 225, 37}));
    EXPECT_FALSE(o.covers(under, {25, 17, 226, 37}));
    EXPECT_FALSE(o.covers(under, {25, 16, 225, 37}));
    EXPECT_TRUE(o.covers(under, {5, 57, 305, 59}));
    cairo_surface_destroy(s);

    cairo_surface_t* blank = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    EXPECT_TRUE(engine::InkRuns::of(blank).empty());
    EXPECT_FALSE(engine::InkRuns::of(blank).bounds().valid);
    cairo_surface_destroy(blank);
}

// Painted into the target's memory, the runs give exactly what Cairo's OVER gives: under clips
// of one or two rectangles, into a group (whose memory starts off the device's origin), placed
// partly off the target, and with what a later layer covers left as it was.
TEST(RenderInkRuns, PaintsExactlyWhatCairoPaints) {
    constexpr int kW = 160, kH = 40, kTarget = 128;
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(src));
    const int stride = cairo_image_surface_get_stride(src) / 4;
    uint32_t seed = 7;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Clear, opaque and partial stretches of every length, premultiplied.
            const int band = (x / (1 + y % 23) + y) % 4;
            uint32_t a = band == 0 ? 0 : band == 1 ? 255 : (seed >> 24) % 256;
            uint32_t r = ((seed >> 8) & 0xFF) * a / 255, g = ((seed >> 16) & 0xFF) * a / 255;
            px[y * stride + x] = a << 24 | r << 16 | g << 8 | (a / 3);
        }
    // And a block of one opaque colour, long enough to be filled rather than copied, with a
    // short copied stretch before the fill on one row.
    for (int y = 30; y < 38; ++y)
        for (int x = 4; x < 156; ++x)
            px[y * stride + x] = y == 33 && x == 10 ? 0xFF102030u : 0xFF336699u;
    cairo_surface_mark_dirty(src);
    auto ink = engine::InkRuns::of(src);
    int fills = 0;
    for (int y = 30; y < 38; ++y)
        for (auto* r = ink.rowBegin(y); r != ink.rowEnd(y); ++r) fills += r->fill == 0xFF336699u;
    EXPECT_GE(fills, 8) << "the block's rows are filled";

    struct Case {
        const char* name;
        int x, y;
        std::vector<std::array<int, 4>> clips;  // none: the whole target
        bool group;
        bool occluded;
    };
    const Case cases[] = {
        {"plain", 10, 20, {}, false, false},
        {"clipped", -30, 100, {{5, 5, 60, 120}}, false, false},
        {"two clips", 50, -10, {{0, 0, 70, 20}, {80, 20, 128, 100}}, false, false},
        {"group", 17, 33, {{12, 30, 100, 70}}, true, false},
        {"occluded", 20, 10, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Occlusion o;
        o.reset(kTarget);
        const int32_t layer = o.addLayer(), above = o.addLayer();
        o.addOpaque(above, {40, 15, 70, 35});
        o.addOpaque(above, {0, 40, 128, 45});
        o.finish();
        std::array<cairo_surface_t*, 2> out{};
        for (int i = 0; i < 2; ++i) {
            out[i] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTarget, kTarget);
            cairo_t* cr = cairo_create(out[i]);
            cairo_set_source_rgba(cr, 0.2, 0.5, 0.7, 0.8);
            cairo_paint(cr);
            for (auto& r : c.clips) cairo_rectangle(cr, r[0], r[1], r[2] - r[0], r[3] - r[1]);
            if (!c.clips.empty()) cairo_clip(cr);
            if (c.group) cairo_push_group(cr);
            if (i == 0) {
                engine::ImageTarget image;
                ASSERT_TRUE(engine::ImageTarget::of(cr, image));
                ink.paint(cr, &image, src, c.x, c.y, 1, c.occluded ? &o : nullptr, layer);
                image.written();
            } else {
                cairo_set_source_surface(cr, src, c.x, c.y);
                cairo_paint(cr);
            }
            if (c.group) {
                cairo_pop_group_to_source(cr);
                cairo_paint(cr);
            }
            cairo_destroy(cr);
            cairo_surface_flush(out[i]);
        }
        int differ = 0, coveredChanged = 0;
        for (int y = 0; y < kTarget; ++y) {
            auto row = [&](int i) {
                return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out[i]) +
                                                   y * cairo_image_surface_get_stride(out[i]));
            };
            for (int x = 0; x < kTarget; ++x) {
                const bool covered =
                    c.occluded && ((x >= 40 && x < 70 && y >= 15 && y < 35) || (y >= 40 && y < 45));
                if (covered)
                    coveredChanged += row(0)[x] != row(0)[0];  // x 0 lies left of the ink
                else
                    differ += row(0)[x] != row(1)[x];
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(coveredChanged, 0) << "painted where a later layer covers";
        for (cairo_surface_t* s : out) cairo_surface_destroy(s);
    }
    cairo_surface_destroy(src);
}

TEST(RenderPng, WritesAFileCairoReadsBack) {
    std::vector<uint32_t> pixels(8 * 4, 0xFF000000);
    pixels[8 + 3] = 0xFFFF8000;
    fs::path file =
        fs::temp_directory_path() / ("vm-render-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(engine::writePng(file.string(), pixels.data(), 8, 4, 8 * 4));
    cairo_surface_t* back = cairo_image_surface_create_from_png(file.c_str());
    fs::remove(file);
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 8);
    EXPECT_EQ(cairo_image_surface_get_height(back), 4);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(back));
    int stride = cairo_image_surface_get_stride(back) / 4;
    EXPECT_EQ(data[stride + 3], 0xFFFF8000u);
    EXPECT_EQ(data[0], 0xFF000000u);
    cairo_surface_destroy(back);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::writePng("/nonexistent/dir/out.png", pixels.data(), 8, 4, 8 * 4));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("cannot write /nonexistent/dir/out.png: No such file or directory"));
}

TEST(RenderPng, AFailedWriteSaysWhy) {
    std::vector<uint32_t> pixels(8 * 4, 0xFF000000);
    const std::pair<std::string, int> cases[] = {
        {"/dev/full", 8 * 4},  // opens, then the disk is full
        {"/nonexistent/dir/out.png", 8 * 4},
        {"/tmp/out.png", 16},  // stride too short
    };
    const char* reasons[] = {"No space left on device", "No such file or directory",
                             "bad pixel buffer"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        std::string why;
        EXPECT_FALSE(engine::writePng(cases[i].first, pixels.data(), 8, 4, cases[i].second, &why));
        EXPECT_EQ(why, reasons[i]);
    }
}

}  // namespace

// The turned painter against Cairo's own bilinear turn of the same pixels, for sources whose ink
// runs to every edge (where the painter's unchecked inner run must stop), small and large, at
// turns near and at the quarter turns, with fractional placings and faded.
TEST(TurnedPainterTest, TurnsAsCairoDoesUpToTheEdgesOfTheInk) {
    struct Case {
        int w, h;
        double degrees, x, y, alpha;
    };
    const Case cases[] = {{1, 1, 30, 10.5, 10.25, 1},   {2, 2, 45, 12.3, 8.7, 1},
                          {7, 3, 90, 15.0, 5.5, 1},     {40, 25, 3, 4.25, 6.75, 1},
                          {40, 25, 180, 50.1, 35.9, 1}, {33, 17, -89.99, 20.2, 45.6, 0.5},
                          {40, 25, 0.001, 3.5, 3.5, 1}, {25, 40, 270, 8.8, 52.1, 0.75}};
    constexpr int kSize = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                     std::to_string(c.degrees));
        cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
        auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(src));
        const int stride = cairo_image_surface_get_stride(src) / 4;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Opaque stripes and a half-clear band, premultiplied.
                uint32_t a = (x + y) % 5 == 0 ? 0x80 : 0xFF;
                uint32_t r = (x * 37 % 256) * a / 255, g = (y * 53 % 256) * a / 255;
                px[y * stride + x] = a << 24 | r << 16 | g << 8 | (a / 2);
            }
        cairo_surface_mark_dirty(src);
        const double t = c.degrees * 3.141592653589793 / 180;
        const engine::Matrix place{std::cos(t), std::sin(t), -std::sin(t), std::cos(t), c.x, c.y};
        const engine::Rect ink = engine::Rect::of(0, 0, c.w, c.h);
        std::array<cairo_surface_t*, 2> out{};
        for (int i = 0; i < 2; ++i) {
            out[i] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
            cairo_t* cr = cairo_create(out[i]);
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
            cairo_paint(cr);
            if (i == 0) {
                ASSERT_TRUE(engine::TurnedPainter::paint(cr, src, place, ink, c.alpha));
            } else {
                cairo_matrix_t m{place.a, place.b, place.c, place.d, place.tx, place.ty};
                cairo_set_matrix(cr, &m);
                cairo_set_source_surface(cr, src, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
                cairo_paint_with_alpha(cr, c.alpha);
            }
            cairo_destroy(cr);
            cairo_surface_flush(out[i]);
        }
        int worst = 0;
        for (int y = 0; y < kSize; ++y) {
            auto* a = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out[0]) +
                                                  y * cairo_image_surface_get_stride(out[0]));
            auto* b = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out[1]) +
                                                  y * cairo_image_surface_get_stride(out[1]));
            for (int x = 0; x < kSize; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(channel(a[x], shift) - channel(b[x], shift)));
        }
        EXPECT_LE(worst, 6);
        for (cairo_surface_t* s : out) cairo_surface_destroy(s);
        cairo_surface_destroy(src);
    }
}
