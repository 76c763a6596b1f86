#pragma once
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "code/LevelRun.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Shape.h"
#include "root/GameConstants.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace engine {
class Sound;
class SoundChannel;
class Store;
class Timer;
class AdNetwork;
}  // namespace engine
class LevelRun;
class ViewportScroll;

// The root of the game: all shared state and the screen flow. Class-wide state is static, as
// every class of the game reads it through the class name; resetStatics() puts every static
// back to its start value (called when the root is made and by every test fixture).
class Main : public engine::MovieClip, public SharedState, public GameRoot {
public:
    // ---- Configuration (the device, the feed's category, the geometry and the progress the
    // screens share live in SharedState)
    static std::string gameName;

    const double HIGHSCORE_ID = 7062;
    bool sendHighScore = false;
    int32_t world_scale = game::kWorldScale;
    double degrees = game::kDegreesPerRadian;
    double totalLevels = NaN;
    double starsMax = NaN;
    std::vector<double> levelDuration;
    std::vector<double> playerSpeed;
    std::vector<double> playerWheels;
    double nointernetscreenStartLevel = NaN;
    double timeStep = NaN, velocityIterations = NaN, positionIterations = NaN;
    bool debug = false;

    // ---- Screen geometry
    static double rescaleRatio;
    static double bgDifference;

    // ---- Progress (selectableLevel, selectableCar and ownedCars are GameRoot's)
    int32_t firstTimePlay = 0;
    bool done = false;

    // ---- Sound
    std::shared_ptr<engine::Sound> musicSnd, menuSnd, idleSnd, accSnd, accSnd2, starsSnd;
    std::shared_ptr<engine::SoundChannel> musicCh, idleCh, accCh, winCh;
    double pauseMusicPosition = NaN, pauseMusicPosition2 = NaN;
    bool isMusicMenu = false;
    bool soundisplaying = false;
    bool idleSndIsPlaying = false, isAcc = false;

    // ---- Across level runs (the run's own flags and counters are the LevelRun's)
    static bool gameStartedLast;
    static int32_t dieTime;  // wreck restarts since the last results screen
    bool notStarted = false;
    double timeBeforEndScreen = NaN;
    bool canShowInterstitial = false, canShowResults = false;
    std::string result;

    // ---- Input flags (the four directions are shared)
    bool spacePress = false, controlPress = false;

    // ---- The level run: the world and all that lives as long as it, from the level start to
    // the next (nullptr before the first)
    std::unique_ptr<LevelRun> run_;
    LevelRun* run() const { return run_.get(); }

    // ---- Countdown
    double gameTime = NaN;
    int32_t prevTime = 0;
    bool isTimerPaused = false;

    // ---- Screens
    std::shared_ptr<engine::MovieClip> titleScreen, instructionScreen, selectScreen,
        selectLevelScreen, optionsScreen, winScreen, lostScreen, congraScreen, nointernetscreen,
        pauseScreen, exitScreen;
    bool stageFocus = false;

    // ---- Results
    double starsNr = 0;
    int32_t totalStars = 0, st = 0;
    std::string results;
    std::shared_ptr<engine::Timer> score_timer, star_timer;

    // ---- Ads
    engine::AdNetwork* adNetwork = nullptr;
    bool adsExiste = false;
    bool showInterstitialAfterLoad = false;

    // ---- Start-up
    std::shared_ptr<engine::MovieClip> preloaderScreen;
    double timeP = NaN, fpsP = NaN, loadingTime = NaN, percent = NaN;

    // ---- Forced redraw
    static std::shared_ptr<engine::Shape> pausedRecipient;

    // ---- Local store
    std::unique_ptr<engine::Store> saveData;

    // ---- The trick detector's praise
    static std::vector<std::string> textArray;
    static double at;

    Main();
    ~Main() override;
    static void resetStatics();

    // Game state
    void initiateOnce();
    void initiateEveryTime();
    void resetKeys();

    // Screen stack
    std::shared_ptr<engine::MovieClip> addStage(const std::string& name, bool flag = true);
    void removeAllChilds(engine::Container& container);

    // Start-up and title
    void resize();
    void onFirstFrame();
    void onProgress(double bytesLoaded, double bytesTotal);
    void updatePreloader();
    void showTitle(bool first = true);
    void onNetworkChange();

    // Level run
    void playGame(double level) override;
    void initiateGame(double level);

    void resetLevel(bool clear = true);
    void Update();
    void destroyBody(b2Body* body);

    // Countdown
    void startTimer();
    void updateTimer();
    void pauseTimer();
    void resumeTimer();
    void timeExpired();
    static std::string convertToHHMMSS(double ms, bool hundredths = true);

    // Screen flow
    void showInstructions();
    void showSelect();
    void selectLevel();
    void showOptions();
    void buttonClick(engine::Event& e) override;
    void openStoreLink();
    void buttonClickNoInternet(engine::Event& e) override;

    // Pause, focus and the exit popup
    void doPause() override;
    void uae();
    void onActivate();
    void onDeactivate();
    void onBackBtn(engine::KeyboardEvent& e);

    // Sound and music
    void playMusic();
    void stopMusic();
    void switchMusic(bool menu);
    void soundComplete();
    void pSound();
    void processSound();
    void onSwipeSound(engine::GestureEvent& e) override;
    void restartEngineLoops();

    // Results and the star count-up
    void showResults();
    void updateTextFields();
    void updateTextFieldsComplete();
    void updateTextFields2();
    void updateTextFieldsComplete2();

    // Saved progress
    void Save();
    void Load();

    // Ad network
    void addAds();

    // One rule for the class and the root object alike, drawn from the game's RandomSource.
    static double randomNumber(double min = 1, double max = 21);

    // The trick detector's praise pick.
    static void showTextTrick(bool backflip);

    // Camera and driving input (the camera's scroll handler; the stage's key handlers).
    void onScroll(ViewportScroll& e);
    void keyPressed_handler(engine::KeyboardEvent& e);
    void keyReleased_handler(engine::KeyboardEvent& e);

    // Whether the last ended load of the promotion feed let levels above the free ones in.
    bool panelOnline() const;

    // Ad network
    void showInterstitial();
    void onAdReceived();
    void onInterstitialOnScreen();
    void onInterstitialClosed();
    void onLeave();

private:
    // A menu screen's buttons answer no more (its answer is given; it may stay drawn).
    static void releaseButtons(const std::shared_ptr<engine::MovieClip>& screen);
    // A truck unlocks when the truck selection opens (or instead of the next level).
    bool truckUnlockDue() const;
    // What buttonClick does for each button, by the button's name.
    void playTitleClicked();
    void instructionsSoundClicked();
    void backOptionsClicked();
    void instructionsBtnClicked();
    void playInstrClicked();
    void backInstrClicked();
    void playSelectClicked();
    void backSelectClicked();
    void playSelectLvlClicked();
    void backSelectLvlClicked();
    void nextLevelClicked();
    void resetClicked();
    void playAgainClicked();
    void restartClicked();
    void menubClicked();
    void resetbClicked();
    void yesBtnClicked();
    void noBtnClicked();
    // Pause steps
    void openPause();
    void leavePause();
    void endPauseForExit();
    void setFrameRate(double rate);
    void focusStage();
    void stopAllSound();
    void forcedRedraw();
    // Results steps
    void bookWin();
    double timeUsed() const;
    // The stars of the last run (not a number before the first).
    double runStars() const;
    std::shared_ptr<engine::MovieClip> resultsScreen() const;
    void startStarCountUp();
    void popStar(int32_t n);
    // A whole level number of the game's tables, once they are set up.
    bool levelPlayable(double level) const;
    // Reads level n's table if it is not yet; a bad one stops the game (false): its message,
    // the progress saved, exit code 1.
    bool levelTableRead(int32_t n);
    // Stored progress brought into the ranges Save writes.
    void keepProgressInRange();
    // Show a ready interstitial, else fetch one (where the ad library supports the device).
    void adInterstitialStep();
    // The text of a text field child of `clip`, when both exist.
    static void setText(const std::shared_ptr<engine::MovieClip>& clip, const char* child,
                        const std::string& text);
    void buildPlaceholders();
    void buildHazard(engine::DisplayObject& placeholder, b2Vec2 p);
    void hookRunInput();
    void updateEngineSounds();
    bool runEndBranches();
    void stopEngineLoops();
    void syncDisplay();
    void adBlock();
    void hookMusicEnd();
    // The accelerating engine loop of truck `car`, as the truck table names it.
    std::shared_ptr<engine::Sound>& accSoundOf(double car);
};
