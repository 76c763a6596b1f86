// One 1280 x 720 frame of the title (the title screen with the promotion panel above it), of a
// level-sized ground layer, of a truck's body and wheels turning and of a selection screen in
// the middle of a carousel step, with and without cached layers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "engine/display/MovieClip.h"
#include "engine/display/Shape.h"
#include "engine/display/Stage.h"
#include "engine/library/Library.h"
#include "engine/render/Renderer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

engine::Library& art() {
    static engine::Library library = [] {
        engine::Library lib;
        if (!lib.loadFolder(std::string(VM_ASSET_DIR) + "/library")) std::exit(1);
        return lib;
    }();
    return library;
}

std::shared_ptr<engine::Stage> titleStage() {
    auto stage = std::make_shared<engine::Stage>();
    stage->setScreenSize(kWidth, kHeight);
    for (const char* symbol : {"TitleScreen", "mobileBigAd"}) {
        auto obj = art().create(symbol);
        if (!obj) std::exit(1);
        stage->addChild(obj);
    }
    return stage;
}

// A level's ground: 6580 x 350 units of hills, shown at 2.6 px a unit.
std::shared_ptr<engine::Stage> groundStage(std::shared_ptr<engine::Container>& ground) {
    auto stage = std::make_shared<engine::Stage>();
    stage->setScreenSize(kWidth, kHeight);
    ground = std::make_shared<engine::Container>();
    auto shape = std::make_shared<engine::Shape>();
    shape->graphics.lineStyle(5, 0x1f1d36);
    shape->graphics.beginFill(0x5cc24a);
    std::vector<engine::Point> outline{{0, 350}};
    for (int i = 0; i <= 110; ++i) outline.push_back({i * 59.8, 150 + 60 * std::sin(i * 0.7)});
    outline.push_back({6580, 350});
    shape->graphics.drawPolygon(outline);
    ground->addChild(shape);
    ground->scaleX = ground->scaleY = 2.6 / stage->viewScale();
    ground->cacheAsBitmap = true;
    stage->addChild(ground);
    return stage;
}

void BM_TitleFrame(benchmark::State& state) {
    auto stage = titleStage();
    engine::Renderer renderer;
    renderer.setCaching(state.range(0) != 0);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    renderer.render(*stage, pixels.data(), kWidth, kHeight, kWidth * 4);  // fonts, caches
    for (auto _ : state) {
        renderer.render(*stage, pixels.data(), kWidth, kHeight, kWidth * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_TitleFrame)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The camera scrolls the ground by about 3 px a frame, as a truck at speed does.
void BM_LevelGround(benchmark::State& state) {
    std::shared_ptr<engine::Container> ground;
    auto stage = groundStage(ground);
    engine::Renderer renderer;
    renderer.setCaching(state.range(0) != 0);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    double x = 0;
    for (auto _ : state) {
        x -= 2.2;
        if (x < -6000) x = 0;
        ground->x = x;
        renderer.render(*stage, pixels.data(), kWidth, kHeight, kWidth * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LevelGround)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A truck's body rocking and its wheels spinning at the level's scale, as on a run: cached, the
// layers are made once and painted turned.
void BM_TurningTruck(benchmark::State& state) {
    auto stage = std::make_shared<engine::Stage>();
    stage->setScreenSize(kWidth, kHeight);
    auto level = std::make_shared<engine::Container>();
    level->scaleX = level->scaleY = 2.6;
    std::vector<engine::DisplayObjectPtr> parts;
    for (const char* symbol : {"CorpMotocicleta0", "WheelBack", "WheelFront"}) {
        auto part = art().create(symbol);
        if (!part) std::exit(1);
        level->addChild(part);
        parts.push_back(part);
    }
    parts[0]->x = 120, parts[0]->y = 80;
    parts[1]->x = 85, parts[1]->y = 100;
    parts[2]->x = 155, parts[2]->y = 100;
    stage->addChild(level);
    engine::Renderer renderer;
    renderer.setCaching(state.range(0) != 0);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    int64_t n = 0;
    for (auto _ : state) {
        ++n;
        parts[0]->setRotation(8 * std::sin(double(n) * 0.05));
        parts[1]->setRotation(double(n) * 17);
        parts[2]->setRotation(double(n) * 17);
        renderer.render(*stage, pixels.data(), kWidth, kHeight, kWidth * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_TurningTruck)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A selection screen while a step runs: the strip slides, the gears turn and every item swings.
void BM_CarouselStep(benchmark::State& state) {
    auto stage = std::make_shared<engine::Stage>();
    stage->setScreenSize(kWidth, kHeight);
    auto screen = art().createAs<engine::MovieClip>(state.range(1) ? "SelectLevel" : "Select");
    if (!screen) std::exit(1);
    stage->addChild(screen);
    auto strip = screen->child<engine::Container>("container");
    std::vector<engine::DisplayObject*> moving;
    for (auto& item : strip->children())
        moving.push_back(static_cast<engine::Container&>(*item).getChildByName("anim").get());
    for (const char* gear : {"roata0", "roata1", "roata2"})
        moving.push_back(screen->getChildByName(gear).get());
    engine::Renderer renderer;
    renderer.setCaching(state.range(0) != 0);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    int64_t n = 0;
    for (auto _ : state) {
        ++n;
        strip->x = -double(n % 45) * (state.range(1) ? 13.3 : 7.8);
        for (auto* obj : moving) obj->setRotation(10 * std::sin(double(n) * 0.1));
        renderer.render(*stage, pixels.data(), kWidth, kHeight, kWidth * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_CarouselStep)
    ->ArgNames({"cached", "levels"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
