#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "code/Main.h"
#include "engine/app/App.h"

// The whole game on the headless app, with its store in a fresh temporary folder.
class GameHarness {
public:
    struct Config {
        int32_t screenWidth = 1280;
        int32_t screenHeight = 720;
        std::vector<std::string> settings;  // KEY=VALUE overrides
        std::filesystem::path storeDir;     // empty: a new temporary folder
        // Virtual network time, as in a headless run: each frame waits for the transfers under
        // way. Off, transfers end whenever the server answers (tests that hold answers back).
        bool waitForNetwork = true;
        uint32_t randomSeed = 1;
    };

    GameHarness();
    explicit GameHarness(const Config& config);
    ~GameHarness();

    engine::App& app() { return *app_; }
    Main& main() { return *main_; }
    // The level run on screen (or last on screen); nullptr before the first.
    LevelRun* run() { return main_->run(); }
    const std::filesystem::path& storeDir() const { return storeDir_; }

    void frames(int64_t n);
    // Runs frames until the condition holds, at most `limit`; returns whether it held.
    template <class F>
    bool until(F condition, int64_t limit = 600) {
        for (int64_t i = 0; i < limit; ++i) {
            if (condition()) return true;
            app_->tick();
        }
        return condition();
    }
    // The title stands once the root has reached its third frame.
    void toTitle();
    // A real click at the centre of an object, found by instance names from the stage.
    bool click(const std::string& path);
    engine::DisplayObject* find(const std::string& path);

private:
    std::filesystem::path storeDir_;
    bool ownsStore_ = false;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<Main> main_;
};
