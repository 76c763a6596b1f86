#pragma once
#include <memory>

namespace engine {
class App;
}
class Main;

// The game's start on a running platform, the same for the desktop game, a headless run, the
// tests, the benchmarks and the level bot: the level tables named to come from the app's asset
// folder (each read when its level first starts), the game classes in its library, and the
// root, named "root", on its stage.
class GameBoot {
public:
    static std::shared_ptr<Main> start(engine::App& app);
};
