// Vellamunt: the desktop game, or the same game headless for tests and benchmarks.
#include "code/Main.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/LaunchOptions.h"
#include "app/ScratchFolder.h"
#include "app/Script.h"
#include "code/GameBoot.h"
#include "engine/app/App.h"
#include "engine/sdl/SdlFrontEnd.h"

#ifndef VM_VERSION
#define VM_VERSION "0.0.0"
#endif

namespace {
int runGame(const CommandLine& cmd, const std::filesystem::path& exeDir) {
    engine::Settings settings;
    if (!LaunchOptions::loadSettings(cmd, settings)) return 2;

    Script script;
    std::string error;
    if (!cmd.script.empty() && !script.load(cmd.script, error)) {
        std::cerr << "vellamunt: " << error << "\n";
        return 2;
    }

    // A full-screen game is laid out for the display it fills, once, before the root is made.
    std::optional<LaunchOptions::Size> display;
    if (cmd.fullscreen && !cmd.headless) display = engine::SdlFrontEnd::fullScreenSize();
    engine::App::Options options = LaunchOptions::make(cmd, settings, exeDir, display);
    // Outlives the game, which may save on its way out.
    std::optional<ScratchFolder> scratchStore;
    if (LaunchOptions::usesScratchStore(cmd)) {
        scratchStore.emplace("vellamunt-store");
        options.storeDir = scratchStore->path().string();
    }
    engine::App app(options, settings);
    auto main = GameBoot::start(app);

    int code = cmd.headless
                   ? HeadlessRunner(app, *main).run(script, cmd.frames, cmd.dump, cmd.screenshot)
                   : engine::SdlFrontEnd(app).run(cmd.fullscreen);
    // Let go of the game's class-wide clips while the platform under them still stands.
    Main::resetStatics();
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    CommandLine cmd = CommandLine::parse(argc, argv);
    if (!cmd.error.empty()) {
        std::cerr << "vellamunt: " << cmd.error << "\n" << CommandLine::usage();
        return 2;
    }
    if (cmd.help) {
        std::cout << CommandLine::usage();
        return 0;
    }
    if (cmd.version) {
        std::cout << "vellamunt " << VM_VERSION << "\n";
        return 0;
    }
    try {
        auto exeDir =
            std::filesystem::weakly_canonical(std::filesystem::path(argv[0])).parent_path();
        return runGame(cmd, exeDir);
    } catch (const std::exception& e) {
        std::cerr << "vellamunt: " << e.what() << "\n";
        return 1;
    }
}
