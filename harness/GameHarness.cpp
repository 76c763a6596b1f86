/*
 * Starts the game for a test and gives the test a way into it. Settings are filled first, copied
 * into the app's options, and the app is then handed to GameBoot, which returns the root that
 * nearly every other method works on. Most accessors return references to the root's own fields,
 * so a test can set up a state as well as read it, but may not keep them past the harness. Game
 * time moves only when the app is ticked, and a few values are statics of Main, shared by the
 * whole process.
 */
#include "harness/GameHarness.h"

#include <random>

#include "code/GameBoot.h"
#include "code/GameSettings.h"
#include "code/Main.h"
#include "engine/net/Http.h"
#include "engine/time/Clock.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/RandomSource.h"

namespace {
// An existing folder is accepted by create_directories without complaint, so keeping two harnesses
// apart rests on the two random numbers in the name.
std::filesystem::path freshFolder() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("vellamunt-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

GameHarness::GameHarness() : GameHarness(Config{}) {}

GameHarness::GameHarness(const Config& config) {
    storeDir_ = config.storeDir;
    // Only a folder made here is marked as owned and deleted at the end. One named by the test
    // stays, so a second harness can open it and read what the first saved.
    if (storeDir_.empty()) {
        storeDir_ = freshFolder();
        ownsStore_ = true;
    }
    engine::Settings settings;
    GameSettings::addDefaults(settings);
    // No test reaches outside this machine: an unused local port refuses the feed at once.
    settings.set("feedServer", "http://127.0.0.1:9");
    // Overrides come after the defaults and the feed address, so a test can replace either, and
    // before the options, which copy the ad mode and fonts out of the settings.
    for (auto& kv : config.settings) settings.applyOverride(kv);
    engine::App::Options o;
    o.headless = config.headless;
    o.screenWidth = config.screenWidth;
    o.screenHeight = config.screenHeight;
    o.assetDir = VM_ASSET_DIR;
    o.soundDir = VM_SOUND_DIR;
    o.storeDir = storeDir_.string();
    o.adsMode = settings.get("ads");
    o.fontPath = settings.get("font");
    o.fontBoldPath = settings.get("fontBold");
    app_ = std::make_unique<engine::App>(o, settings);
    // Set before the boot, so it already holds for any request the boot makes.
    if (!config.waitForNetwork) app_->http().setTiming(engine::Http::Timing::Poll);
    main_ = GameBoot::start(*app_);
    // Seeded after the boot, so random numbers drawn while starting do not shift the sequence a
    // test sees.
    RandomSource::seed(config.randomSeed);
}

// Takes an app the caller has set up: its timing is left alone and no seed is set. The folder is
// read from the app before the pointer is moved, which relies on storeDir_ being declared ahead of
// app_.
GameHarness::GameHarness(std::unique_ptr<engine::App> app)
    : storeDir_(app->options().storeDir), app_(std::move(app)) {
    main_ = GameBoot::start(*app_);
}

// The root goes before the app it was started on. Main's statics outlive both, so they are reset
// for the next harness in the process, and the folder is removed last, once the app can no longer
// use it.
GameHarness::~GameHarness() {
    main_.reset();
    app_.reset();
    Main::resetStatics();
    if (ownsStore_) std::filesystem::remove_all(storeDir_);
}

GameRoot& GameHarness::root() { return *main_; }

engine::MovieClip& GameHarness::rootClip() { return *main_; }

LevelRun* GameHarness::run() const { return main_->run(); }

std::vector<std::string> GameHarness::screens() {
    std::vector<std::string> names;
    for (auto& c : main_->children()) names.push_back(c->name);
    return names;
}

// The last child is the one drawn on top. With no children there is no valid index, so the answer
// is an empty text, the same as for a top child without a name.
std::string GameHarness::topScreen() {
    auto n = main_->numChildren();
    return n ? main_->getChildAt(n - 1)->name : "";
}

void GameHarness::show(Screen screen) {
    Main& m = *main_;
    switch (screen) {
        case Screen::Title:
            m.showTitle(false);
            break;
        case Screen::Instructions:
            m.showInstructions();
            break;
        case Screen::Options:
            m.showOptions();
            break;
        case Screen::Select:
            m.showSelect();
            break;
        case Screen::SelectLevel:
            m.selectLevel();
            break;
        case Screen::Results:
            m.showResults();
            break;
    }
}

std::shared_ptr<engine::MovieClip> GameHarness::open(const std::string& symbol) {
    return main_->addStage(symbol);
}

void GameHarness::clearScreens() { main_->removeAllChilds(*main_); }

// For the results, the root's result text picks the screen: "win" gives the win screen and any
// other text, even an empty one, the lost screen.
std::shared_ptr<engine::MovieClip> GameHarness::screen(Screen screen) {
    const Main& m = *main_;
    switch (screen) {
        case Screen::Title:
            return m.titleScreen;
        case Screen::Instructions:
            return m.instructionScreen;
        case Screen::Options:
            return m.optionsScreen;
        case Screen::Select:
            return m.selectScreen;
        case Screen::SelectLevel:
            return m.selectLevelScreen;
        case Screen::Results:
            return m.result == "win" ? m.winScreen : m.lostScreen;
    }
    return nullptr;
}

void GameHarness::save() { main_->Save(); }

int32_t& GameHarness::firstTimePlay() { return main_->firstTimePlay; }

bool& GameHarness::done() { return main_->done; }

std::string& GameHarness::result() { return main_->result; }

// A static of Main, like the next two: a value written through one harness is seen by every root
// in the process until the statics are reset.
int32_t& GameHarness::dieTime() { return Main::dieTime; }

bool& GameHarness::gameStartedLast() { return Main::gameStartedLast; }

double& GameHarness::bgDifference() { return Main::bgDifference; }

std::string GameHarness::convertToHHMMSS(double ms, bool hundredths) {
    return Main::convertToHHMMSS(ms, hundredths);
}

bool& GameHarness::adsExiste() { return main_->adsExiste; }
bool& GameHarness::canShowInterstitial() { return main_->canShowInterstitial; }
bool& GameHarness::canShowResults() { return main_->canShowResults; }
bool& GameHarness::controlPress() { return main_->controlPress; }
bool& GameHarness::spacePress() { return main_->spacePress; }
bool& GameHarness::idleSndIsPlaying() { return main_->idleSndIsPlaying; }
bool& GameHarness::isAcc() { return main_->isAcc; }
bool& GameHarness::isMusicMenu() { return main_->isMusicMenu; }
bool& GameHarness::isTimerPaused() { return main_->isTimerPaused; }
bool& GameHarness::notStarted() { return main_->notStarted; }
bool& GameHarness::sendHighScore() { return main_->sendHighScore; }
bool& GameHarness::showInterstitialAfterLoad() { return main_->showInterstitialAfterLoad; }
bool& GameHarness::soundisplaying() { return main_->soundisplaying; }
bool& GameHarness::stageFocus() { return main_->stageFocus; }
double& GameHarness::gameTime() { return main_->gameTime; }
double& GameHarness::pauseMusicPosition() { return main_->pauseMusicPosition; }
double& GameHarness::pauseMusicPosition2() { return main_->pauseMusicPosition2; }
double& GameHarness::timeBeforEndScreen() { return main_->timeBeforEndScreen; }
double& GameHarness::nointernetscreenStartLevel() { return main_->nointernetscreenStartLevel; }
double& GameHarness::timeStep() { return main_->timeStep; }
double& GameHarness::velocityIterations() { return main_->velocityIterations; }
double& GameHarness::positionIterations() { return main_->positionIterations; }
int32_t& GameHarness::totalStars() { return main_->totalStars; }
std::string& GameHarness::results() { return main_->results; }
std::vector<double>& GameHarness::levelDuration() { return main_->levelDuration; }
std::vector<double>& GameHarness::playerSpeed() { return main_->playerSpeed; }
// The reference is to the shared pointer itself, so a test can swap or clear the sound the root
// holds; the channels below work alike.
std::shared_ptr<engine::Sound>& GameHarness::menuSnd() { return main_->menuSnd; }
std::shared_ptr<engine::SoundChannel>& GameHarness::musicCh() { return main_->musicCh; }
std::shared_ptr<engine::SoundChannel>& GameHarness::idleCh() { return main_->idleCh; }
std::shared_ptr<engine::SoundChannel>& GameHarness::accCh() { return main_->accCh; }
std::shared_ptr<engine::MovieClip>& GameHarness::preloaderScreen() {
    return main_->preloaderScreen;
}
// A raw pointer, so assigning it keeps nothing alive: a test's own network must outlast the root's
// use of it.
engine::AdNetwork*& GameHarness::adNetwork() { return main_->adNetwork; }

void GameHarness::initiateEveryTime() { main_->initiateEveryTime(); }

void GameHarness::initiateGame(double level) { main_->initiateGame(level); }

void GameHarness::resetLevel(bool clear) { main_->resetLevel(clear); }

void GameHarness::updateTimer() { main_->updateTimer(); }

void GameHarness::pauseTimer() { main_->pauseTimer(); }

void GameHarness::resumeTimer() { main_->resumeTimer(); }

void GameHarness::pSound() { main_->pSound(); }

void GameHarness::processSound() { main_->processSound(); }

void GameHarness::stopMusic() { main_->stopMusic(); }

void GameHarness::resetShared() { Main::resetStatics(); }

double GameHarness::randomNumber(double min, double max) { return Main::randomNumber(min, max); }

double GameHarness::praise(bool backflip) {
    Main::showTextTrick(backflip);
    return Main::at;
}

// Zero or less runs nothing. On the virtual clock 30 frames make 1000 ms, so frames(45) covers
// 1500 ms.
void GameHarness::frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) app_->tick();
}

void GameHarness::toTitle() {
    // Tests the root's pointer, not what is on top, so a title screen still held from earlier
    // counts as well.
    until([&] { return main_->titleScreen != nullptr; }, 400);
}

engine::DisplayObject* GameHarness::find(const std::string& path) {
    return engine::findByPath(app_->stage(), path);
}

// False both when the path leads to nothing and when the app reports that the click failed.
bool GameHarness::click(const std::string& path) {
    auto* obj = find(path);
    return obj && app_->clickCentreOf(*obj);
}

// Changes only a panel that already exists; without the container or its child it does nothing, so
// call it once the panel has been made.
void GameHarness::putPanelOnline() {
    if (!SharedState::bigAdContainer) return;
    if (auto panel = SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container"))
        panel->isOnline = true;
}
