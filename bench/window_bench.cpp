// The game in its real window, started the way the desktop binary starts it, measured as a whole
// process: the CPU time up to the first frame shown, then the CPU time per minute and the peak
// resident memory on one screen, held there for a number of seconds of real time.
//
//   vm_window_bench SCREEN SECONDS [WxH]
//   SCREEN: launch (quit after the first frame), title, level (level 1, the accelerator held),
//           results (level 1 won, its results screen at rest), garage (the truck selection at
//           rest)
//
// It prints one line of KEY=VALUE figures. bench/window_figures.sh runs it under Xvfb.
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/CommandLine.h"
#include "app/LaunchOptions.h"
#include "code/LevelRun.h"
#include "engine/app/App.h"
#include "engine/sdl/SdlFrontEnd.h"
#include "harness/GameHarness.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

Uint32 pushQuit(Uint32, void*) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vm_window_bench launch|title|level|results|garage SECONDS [WxH]\n";
        return 2;
    }
    const std::string screen = argv[1];
    const double seconds = std::atof(argv[2]);
    const std::string size = argc > 3 ? argv[3] : "1280x720";
    const auto store = std::filesystem::temp_directory_path() /
                       ("vellamunt-window-bench-" + std::to_string(getpid()));
    std::string storeArg = store.string();
    // Offline: the figures are the game's own, not a feed server's.
    std::string feed = "feedServer=http://127.0.0.1:9";
    std::vector<char*> args = {argv[0],
                               const_cast<char*>("--screen"),
                               const_cast<char*>(size.c_str()),
                               const_cast<char*>("--store"),
                               storeArg.data(),
                               const_cast<char*>("--set"),
                               feed.data()};
    CommandLine cmd = CommandLine::parse(int(args.size()), args.data());
    if (!cmd.error.empty()) {
        std::cerr << cmd.error << "\n";
        return 2;
    }
    engine::Settings settings;
    if (!LaunchOptions::loadSettings(cmd, settings)) return 2;
    const auto exeDir = std::filesystem::weakly_canonical(argv[0]).parent_path();
    int code = 0;
    double launchCpu = -1, startCpu = 0, stopCpu = 0;
    Uint64 startMs = 0, stopMs = 0;
    int64_t shown = 0, measured = 0;
    {
        GameHarness game(std::make_unique<engine::App>(
            LaunchOptions::make(cmd, settings, exeDir, std::nullopt), settings));
        engine::App& app = game.app();
        engine::SdlFrontEnd window(app);
        enum class Step { Start, Drive, Settle, Measure } step = Step::Start;
        int64_t waited = 0;
        window.setFrameHook([&] {
            ++shown;
            if (launchCpu < 0) {
                launchCpu = cpuSeconds();
                if (screen == "launch") pushQuit(0, nullptr);
            }
            if (step == Step::Measure) ++measured;
            if (step == Step::Start && game.topScreen() == "TitleScreen") {
                step = Step::Drive;
                if (screen == "level" || screen == "results")
                    app.run([&] { game.root().playGame(1); });
                if (screen == "garage") app.run([&] { game.show(GameHarness::Screen::Select); });
            }
            if (step == Step::Drive) {
                if (screen == "level") SharedState::isUp = true;
                if (screen == "results" && ++waited == 60) game.run()->levelPass = true;
                bool there = screen != "results" || game.topScreen() == "Win";
                if (there) step = Step::Settle, waited = 0;
            }
            // The results count their stars up and the garage swings in: measure at rest.
            if (step == Step::Settle && ++waited == 150) {
                step = Step::Measure;
                startCpu = cpuSeconds();
                startMs = SDL_GetTicks64();
                SDL_AddTimer(Uint32(seconds * 1000), pushQuit, nullptr);
            }
            if (screen == "level") SharedState::isUp = true;
        });
        code = window.run(false);
        stopCpu = cpuSeconds();
        stopMs = SDL_GetTicks64();
    }
    std::filesystem::remove_all(store);
    const double wall = double(stopMs - startMs) / 1000;
    std::printf("screen=%s size=%s launch_cpu_ms=%.1f", screen.c_str(), size.c_str(),
                launchCpu * 1000);
    if (screen != "launch" && wall > 0)
        std::printf(" cpu_s_per_min=%.2f ticks_per_s=%.1f", (stopCpu - startCpu) / wall * 60,
                    double(measured) / wall);
    std::printf(" peak_rss_mib=%.1f\n", double(peakRssKiB()) / 1024);
    return code;
}
