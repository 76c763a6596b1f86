#pragma once
#include <filesystem>
#include <optional>
#include <utility>

#include "app/CommandLine.h"
#include "engine/app/App.h"
#include "engine/app/Settings.h"

// What the game starts with, from the command line: the settings and the platform's options.
class LaunchOptions {
public:
    using Size = std::pair<int32_t, int32_t>;

    // The game's defaults, the settings file, then each --set. False (the messages on stderr)
    // when the file cannot be read or a --set is refused.
    static bool loadSettings(const CommandLine& cmd, engine::Settings& settings);

    // A headless run given no --store plays on a fresh, empty store of its own, removed at
    // exit: scripts and benchmarks never read or write the player's saved progress.
    static bool usesScratchStore(const CommandLine& cmd) {
        return cmd.headless && cmd.storeDir.empty();
    }

    // `display` is the screen's full-screen size, when known: a full-screen game is laid out
    // for it rather than for --screen.
    static engine::App::Options make(const CommandLine& cmd, const engine::Settings& settings,
                                     const std::filesystem::path& exeDir,
                                     std::optional<Size> display);
};
