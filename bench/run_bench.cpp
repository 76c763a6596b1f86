// The cost of the game's frames: the title (the baseline), a running level frame with and
// without drawing at 1280 x 720 and at screen sizes from 1024 x 768 to 2560 x 1440, the results
// screen and the garage at rest, a whole 90-second level run headless against the time Box2D
// spends stepping its world, and building and taking apart a level's bodies from tables of growing
// size (the cost should grow linearly).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/app/App.h"
#include "harness/GameHarness.h"
#include "levels/LevelStore.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace {

constexpr int32_t kW = 1280, kH = 720;

void startLevel(GameHarness& game, double level) {
    game.toTitle();
    GameHarness::putPanelOnline();
    game.app().run([&] { game.root().playGame(level); });
    SharedState::isUp = true;  // the accelerator held, as a player would
}

void BM_TitleFrame(benchmark::State& state) {
    GameHarness game;
    game.toTitle();
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    for (auto _ : state) {
        game.app().tick();
        game.app().render(pixels.data(), kW, kH, kW * 4);
    }
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond);

void drive(benchmark::State& state, double level, int32_t w, int32_t h) {
    GameHarness::Config config;
    config.screenWidth = w;
    config.screenHeight = h;
    GameHarness game(config);
    startLevel(game, level);
    std::vector<uint32_t> pixels(size_t(w) * h);
    game.frames(60);
    int64_t n = 0;
    for (auto _ : state) {
        if (++n % 600 == 0) {  // keep the truck on the level
            state.PauseTiming();
            startLevel(game, level);
            game.frames(60);
            state.ResumeTiming();
        }
        game.app().tick();
        game.app().render(pixels.data(), w, h, w * 4);
    }
}

// On a level of each look: 1 meadow by day, 3 desert, 4 snow, 7 night; and 9 and 18, longer.
void BM_RunningFrame(benchmark::State& state) { drive(state, double(state.range(0)), kW, kH); }
// The same frames in every repetition (60 to 600 of the drive), so that runs compare.
BENCHMARK(BM_RunningFrame)
    ->Arg(1)
    ->Arg(3)
    ->Arg(4)
    ->Arg(7)
    ->Arg(9)
    ->Arg(18)
    ->Iterations(540)
    ->Unit(benchmark::kMillisecond);

// Level 1 on screens of growing size: the cost per pixel should stay flat.
void BM_RunningFrameAtSize(benchmark::State& state) {
    const auto w = int32_t(state.range(0)), h = int32_t(state.range(1));
    drive(state, 1, w, h);
    state.counters["ns_per_pixel"] = benchmark::Counter(
        double(w) * h, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningFrameAtSize)
    ->Args({1024, 768})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Iterations(540)
    ->Unit(benchmark::kMillisecond);

// A screen at rest, ticked each frame and drawn every time (argument 0), or only when it
// would look different, as the window does (1).
void atRest(benchmark::State& state, const std::function<void(GameHarness&)>& open) {
    GameHarness game;
    game.toTitle();
    open(game);
    game.frames(150);  // the stars counted up, the strip swung in
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    const bool asTheWindow = state.range(0) != 0;
    for (auto _ : state) {
        game.app().tick();
        if (!asTheWindow || game.app().frameChanged(kW, kH))
            game.app().render(pixels.data(), kW, kH, kW * 4);
    }
}

void BM_ResultsAtRest(benchmark::State& state) {
    atRest(state, [](GameHarness& game) {
        startLevel(game, 1);
        game.frames(30);
        game.run()->levelPass = true;
        game.until([&] { return game.topScreen() == "Win"; });
    });
}
BENCHMARK(BM_ResultsAtRest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GarageAtRest(benchmark::State& state) {
    atRest(state, [](GameHarness& game) {
        game.app().run([&] { game.show(GameHarness::Screen::Select); });
    });
}
BENCHMARK(BM_GarageAtRest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RunningUpdate(benchmark::State& state) {
    GameHarness game;
    startLevel(game, 1);
    int64_t n = 0;
    for (auto _ : state) {
        if (++n % 600 == 0) {
            state.PauseTiming();
            startLevel(game, 1);
            state.ResumeTiming();
        }
        game.app().tick();
    }
}
BENCHMARK(BM_RunningUpdate)->Unit(benchmark::kMicrosecond);

// A 90-second level run, headless, with the accelerator held from the start (level 1 is won
// in about 30 s; the results screen then stands for the rest). Beside the run's own time it
// gives Box2D's share of it, by Box2D's own clock for each step of the run's world: the floor
// of the run, the same world stepped with the same motion.
void BM_WholeLevelRun(benchmark::State& state) {
    double box2dMs = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameHarness game;
        startLevel(game, double(state.range(0)));
        state.ResumeTiming();
        b2Profile last{};
        for (int i = 0; i < 2700; ++i) {  // 90 seconds at 30 frames a second
            game.frames(1);
            if (LevelRun* run = game.run()) {
                const b2Profile& p = run->world().GetProfile();
                if (std::memcmp(&p, &last, sizeof p) == 0) continue;  // no step this frame
                last = p;
                box2dMs += double(p.step);
                ++steps;
            }
        }
    }
    const auto n = double(state.iterations());
    state.counters["box2d_ms"] = box2dMs / n;
    state.counters["steps"] = double(steps) / n;
}
BENCHMARK(BM_WholeLevelRun)->Arg(1)->Arg(9)->Arg(18)->Unit(benchmark::kMillisecond);

// Level 1's records repeated, each copy shifted right by the level's length, up to n records.
LevelTable longTable(size_t n) {
    const LevelTable& level = *LevelStore::getLevel(1);
    LevelTable table;
    for (double shift = 0; table.size() < n; shift += 250) {
        for (LevelRecord r : level) {
            if (table.size() == n) break;
            r.x += shift;
            table.push_back(r);
        }
    }
    return table;
}

void BM_BuildLevel(benchmark::State& state) {
    GameHarness game;
    auto table = std::make_shared<LevelTable>(longTable(size_t(state.range(0))));
    const auto saved = LevelStore::level1;  // read after the tables are loaded
    LevelStore::level1 = table;
    SharedState::currentLevel = 1;
    for (auto _ : state) {
        LevelRun run(9.8);
        run.levelContainer = std::make_shared<engine::MovieClip>();
        run.constructLevel(run.world());
    }
    LevelStore::level1 = saved;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildLevel)
    ->Arg(625)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
