#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "code/LevelRun.h"
#include "engine/app/App.h"

class GameRoot;
class Main;
namespace engine {
class MovieClip;
}

// The whole game on the headless app, with its store in a fresh temporary folder. A test sees
// the game through the queries below (the root as the screens see it, its clip, the screens,
// the run, the countdown) and the shared state of root/SharedState.h, never the root's fields.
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
        // Off, the app runs as under the desktop front end (real time, a window to open).
        bool headless = true;
    };

    // The menu screens a test may open directly, and the results of a run.
    enum class Screen { Title, Instructions, Options, Select, SelectLevel, Results };

    GameHarness();
    explicit GameHarness(const Config& config);
    ~GameHarness();

    engine::App& app() { return *app_; }
    // The root, for what takes it whole (the headless runner, the level bot's drives).
    Main& main() { return *main_; }
    // The root as the screens see it: the progress they show and the operations they call.
    GameRoot& root();
    // The root as a clip: the screens on it are its children, the last one on top.
    engine::MovieClip& rootClip();
    // The level run on screen (or last on screen); nullptr before the first.
    LevelRun* run();
    const std::filesystem::path& storeDir() const { return storeDir_; }

    // ---- Screens
    // The names of the root's children, bottom to top, and the top one ("" when none).
    std::vector<std::string> screens();
    std::string topScreen();
    // Opens `screen` on top of the root's others, as the button that leads there does
    // (Results: the last run's results, "win" or "lost" as given).
    void show(Screen screen, const std::string& result = "win");
    // Takes every screen off the root.
    void clearScreens();
    // The clip the root last opened for `screen` (nullptr before it has).
    std::shared_ptr<engine::MovieClip> screen(Screen screen);
    // Whether the stage has the focus (false while the window is away).
    bool focused();
    void setFocus(bool focused);

    // ---- The run's clock and what the root keeps between runs
    double countdown();  // the countdown's milliseconds left
    void save();         // writes the progress to the store, as a won level does

    // Every class-wide member of the game back to its start value, for a fixture that builds
    // pieces of the game without a whole one.
    static void resetShared();
    // The root's random draw, from min to max (the game's one random source).
    static double randomNumber(double min, double max);
    // The root's answer to a trick: which of its praise texts it picks.
    static double praise(bool backflip);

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
