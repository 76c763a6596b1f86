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
class AdNetwork;
class MovieClip;
class Sound;
class SoundChannel;
}  // namespace engine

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
    // The game booted on an app the caller made (the desktop's launch, a window to open); the
    // app's store folder stays the caller's.
    explicit GameHarness(std::unique_ptr<engine::App> app);
    ~GameHarness();

    engine::App& app() { return *app_; }
    // The root, for what takes it whole (app/'s headless runner); a test reads nothing of it.
    Main& main() { return *main_; }
    // The root as the screens see it: the progress they show and the operations they call.
    GameRoot& root();
    // The root as a clip: the screens on it are its children, the last one on top.
    engine::MovieClip& rootClip();
    // The level run on screen (or last on screen); nullptr before the first.
    LevelRun* run() const;
    const std::filesystem::path& storeDir() const { return storeDir_; }

    // ---- Screens
    // The names of the root's children, bottom to top, and the top one ("" when none).
    std::vector<std::string> screens();
    std::string topScreen();
    // Opens `screen` on top of the root's others, as the button that leads there does
    // (Results: the results of the last run, as result() says it ended).
    void show(Screen screen);
    // Takes every screen off the root.
    void clearScreens();
    // Opens the library symbol `symbol` as a screen on top of the root's others.
    std::shared_ptr<engine::MovieClip> open(const std::string& symbol);
    // The clip the root last opened for `screen` (nullptr before it has).
    std::shared_ptr<engine::MovieClip> screen(Screen screen);
    // ---- What the root keeps between runs
    void save();  // writes the progress to the store, as a won level does
    // 1 until the player has first pressed PLAY (the instructions come first then).
    int32_t& firstTimePlay();
    // Whether the last level has been won (the congratulations shown).
    bool& done();
    // How the last run ended, "win" or "lost", as the results screen shows it.
    std::string& result();
    // Wreck restarts since the last results screen, and the run start before the last.
    static int32_t& dieTime();
    static bool& gameStartedLast();
    // How far the back background trails the level (a divisor of the camera's moves).
    static double& bgDifference();
    static std::string convertToHHMMSS(double ms, bool hundredths = true);

    // ---- The root's own state, by the names the root gives it (read and set as the root's
    // steps would)
    bool& adsExiste();
    bool& canShowInterstitial();
    bool& canShowResults();
    bool& controlPress();
    bool& spacePress();
    bool& idleSndIsPlaying();
    bool& isAcc();
    bool& isMusicMenu();
    bool& isTimerPaused();
    bool& notStarted();
    bool& sendHighScore();
    bool& showInterstitialAfterLoad();
    bool& soundisplaying();
    bool& stageFocus();
    double& gameTime();
    double& pauseMusicPosition();
    double& pauseMusicPosition2();
    double& timeBeforEndScreen();
    double& nointernetscreenStartLevel();
    double& timeStep();
    double& velocityIterations();
    double& positionIterations();
    int32_t& totalStars();
    std::string& results();
    std::vector<double>& levelDuration();
    std::vector<double>& playerSpeed();
    std::shared_ptr<engine::Sound>& menuSnd();
    std::shared_ptr<engine::SoundChannel>& musicCh();
    std::shared_ptr<engine::SoundChannel>& idleCh();
    std::shared_ptr<engine::SoundChannel>& accCh();
    std::shared_ptr<engine::MovieClip>& preloaderScreen();
    engine::AdNetwork*& adNetwork();

    // ---- The root's steps, for a test that starts from the middle of the flow
    void initiateEveryTime();
    void initiateGame(double level);
    void resetLevel(bool clear = true);  // the run's tear-down (clear: the screens too)
    void updateTimer();
    void pauseTimer();
    void resumeTimer();
    void pSound();  // the sound switch
    void processSound();
    void stopMusic();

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
    // Levels above the free ones open only once the promotion feed has loaded: call it loaded.
    static void putPanelOnline();
    // A real click at the centre of an object, found by instance names from the stage.
    bool click(const std::string& path);
    engine::DisplayObject* find(const std::string& path);

private:
    std::filesystem::path storeDir_;
    bool ownsStore_ = false;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<Main> main_;
};
