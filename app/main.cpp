// Vellamunt: the desktop game, or the same game headless for tests and benchmarks.
#include "code/Main.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "code/GameClasses.h"
#include "code/GameSettings.h"
#include "engine/app/App.h"
#include "engine/sdl/SdlFrontEnd.h"
#include "levels/LevelStore.h"

#ifndef VM_VERSION
#define VM_VERSION "0.0.0"
#endif

namespace {
// Data sits beside the binary once installed, and in the source and build trees before that.
std::string findDir(const char* envName, const std::filesystem::path& besideBinary,
                    const char* buildTreeDefault) {
    if (const char* env = std::getenv(envName)) return env;
    if (std::filesystem::is_directory(besideBinary)) return besideBinary.string();
    return buildTreeDefault;
}

engine::App::Options appOptions(const CommandLine& cmd, const engine::Settings& settings,
                                const std::filesystem::path& exeDir) {
    engine::App::Options o;
    o.headless = cmd.headless;
    o.screenWidth = cmd.screenWidth;
    o.screenHeight = cmd.screenHeight;
    o.assetDir = findDir("VELLAMUNT_ASSETS", exeDir / "../share/vellamunt/assets", VM_ASSET_DIR);
    o.soundDir = findDir("VELLAMUNT_SOUNDS", exeDir / "../share/vellamunt/sounds", VM_SOUND_DIR);
    o.storeDir = cmd.storeDir;
    o.adsMode = settings.get("ads");
    o.fontPath = settings.get("font");
    o.fontBoldPath = settings.get("fontBold");
    return o;
}

int runGame(const CommandLine& cmd, const std::filesystem::path& exeDir) {
    engine::Settings settings;
    GameSettings::addDefaults(settings);
    if (!cmd.settingsFile.empty()) settings.loadFile(cmd.settingsFile);
    for (auto& kv : cmd.overrides)
        if (!settings.applyOverride(kv)) return 2;

    Script script;
    std::string error;
    if (!cmd.script.empty() && !script.load(cmd.script, error)) {
        std::cerr << "vellamunt: " << error << "\n";
        return 2;
    }

    engine::App app(appOptions(cmd, settings, exeDir), settings);
    LevelStore::load(app.options().assetDir);
    GameClasses::registerAll(app.library());
    auto main = std::make_shared<Main>();
    main->name = "root";
    app.run([&] { app.stage().addChild(main); });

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
