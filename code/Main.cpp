#include "code/Main.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "code/custom_contact_listener.h"
#include "engine/ads/AdNetwork.h"
#include "engine/app/Services.h"
#include "engine/app/Settings.h"
#include "engine/display/Stage.h"
#include "engine/library/Library.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "engine/store/Store.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/ProgressKeys.h"
#include "root/RandomSource.h"
#include "root/TruckTable.h"

using engine::Services;

namespace {
std::shared_ptr<engine::Sound> librarySound(const std::string& name) {
    auto* sound = Services::get().sound;
    return sound ? sound->library().get(name) : nullptr;
}
}  // namespace

Main::Main() : engine::MovieClip(3) {
    resetStatics();
    auto& services = Services::get();
    // The build's platform is a setting here, read before the screen is measured.
    if (services.settings && !services.settings->get("deviceType").empty())
        TYPE_DEVICE = services.settings->get("deviceType");
    saveData = std::make_unique<engine::Store>(services.storeFolder, gameName + "Progress",
                                               ProgressKeys::kAll);
    adNetwork = services.ads;

    addFrameScript(1, [this] { onFirstFrame(); });
    // Show-all scaling is the stage's own mapping: nothing to set here.
    resize();
    services.keepAwake = true;
    addFrameScript(3, [this] { showTitle(); });

    if (services.library) {
        preloaderScreen = services.library->createAs<engine::MovieClip>("preloaderScreen_1");
        if (preloaderScreen) {
            preloaderScreen->name = "preloaderScreen";
            // The preloader belongs to the first frames; the title replaces it on frame 3.
            addTimelineChild(preloaderScreen, 1, 2, 0);
        }
    }
}

Main::~Main() = default;

// ---------------------------------------------------------------- screen stack

std::shared_ptr<engine::MovieClip> Main::addStage(const std::string& symbol, bool) {
    // The caller gets a usable clip whether or not there is a library or a matching symbol, so the
    // result needs no null check.
    auto* library = Services::get().library;
    std::shared_ptr<engine::MovieClip> clip =
        library ? library->createAs<engine::MovieClip>(symbol) : nullptr;
    if (!clip) {
        // Every name the game asks for is in its art; an empty clip keeps the flow going.
        std::cerr << "vellamunt: no library symbol '" << symbol << "'\n";
        clip = std::make_shared<engine::MovieClip>();
    }
    clip->name = symbol;
    // This one screen starts a full design height down; other symbols keep the position they were
    // created with.
    if (symbol == "ScreenControl") clip->y = game::kDesignHeight;
    addChild(clip);
    return clip;
}

void Main::removeAllChilds(engine::Container& container) {
    while (container.numChildren() > 0) container.removeChildAt(0);
}

// ---------------------------------------------------------------- start-up

void Main::resize() {
    auto& services = Services::get();
    int32_t w = services.fullScreenWidth, h = services.fullScreenHeight;
    // The longer side is the width: the game runs in landscape however the screen reports.
    STAGEWIDTHScale = std::max(w, h);
    // From here on the two values differ in unit: the height stays in screen pixels, while the
    // width is replaced below by design units.
    STAGEHEIGHTScale = std::min(w, h);
    // The immersive full-screen library does not exist on the desktop: the plain size stays.
    rescaleRatio = double(STAGEWIDTHScale) / double(STAGEHEIGHTScale);
    STAGEWIDTHScale = int32_t(game::kDesignHeight * rescaleRatio);
    // Half of the extra width, as a negative offset. If the scaled width is 100 units more than
    // the design width, the offset is -50; if the two are equal, it is 0.
    STAGEOFFSETTO0 = int32_t(-((STAGEWIDTHScale - game::kDesignWidth) / 2.0));
}

void Main::onFirstFrame() {
    // Holds the playhead on frame 1. updatePreloader() calls play() when the bar is full, and that
    // is what lets frame 3 run showTitle().
    stop();
    timeP = 5;
    fpsP = 24;
    loadingTime = 0;
    addEventListener(engine::EventType::PROGRESS, "onProgress", [this](engine::Event& e) {
        auto& p = static_cast<engine::ProgressEvent&>(e);
        onProgress(p.bytesLoaded, p.bytesTotal);
    });
    addEventListener(engine::EventType::ENTER_FRAME, "updatePreloader",
                     [this](engine::Event&) { updatePreloader(); });
}

// Adding 0.5 before the floor rounds to the nearest whole percent: 1 byte of 3 gives 33, and 2 of
// 3 give 67.
void Main::onProgress(double bytesLoaded, double bytesTotal) {
    // 0 bytes in total gives NaN or infinity, which never counts as lower than the timed value.
    percent = std::floor(bytesLoaded / bytesTotal * 100 + 0.5);
}

void Main::updatePreloader() {
    // With 5 seconds at 24 frames per second, each frame adds 100 / 120, about 0.83. The
    // rounded-up value reaches 99 on the 118th frame, so loading takes nearly five seconds even
    // when the data is there at once.
    loadingTime += 100 / (timeP * fpsP);
    auto bar =
        preloaderScreen ? preloaderScreen->child<engine::MovieClip>("preloaderBar") : nullptr;
    // The slower of real and timed progress wins: at 40 percent loaded the bar waits at 40 however
    // long it has run. Until a progress event arrives percent is NaN, the comparison is false and
    // the timer alone drives the bar.
    int32_t target = percent < loadingTime ? int32_t(percent) : int32_t(std::ceil(loadingTime));
    int32_t reached = target;
    if (bar) {
        bar->gotoAndStop(target);
        // The end test uses the frame the bar really stands on, so the bar's clip needs at least
        // 99 frames. Without a bar, the target itself is tested.
        reached = bar->currentFrame();
    }
    if (reached >= 99) {
        // Both listeners go before play(), so later frames cannot restart the playhead. The names
        // must match those given in onFirstFrame().
        removeEventListener(engine::EventType::ENTER_FRAME, "updatePreloader");
        removeEventListener(engine::EventType::PROGRESS, "onProgress");
        play();
    }
}

void Main::showTitle(bool first) {
    stop();
    titleScreen = addStage("TitleScreen");
    if (first) {
        initiateOnce();
        auto* library = Services::get().library;
        bigAdContainer = library ? library->createAs<engine::MovieClip>("mobileBigAd") : nullptr;
        if (bigAdContainer && parent()) {
            bigAdContainer->name = "mobileBigAd";
            parent()->addChild(bigAdContainer);
        }
        pausedRecipient->addEventListener(engine::EventType::CLICK, "uae",
                                          [this](engine::Event&) { uae(); });
        addEventListener(engine::EventType::ACTIVATE, "onActivate",
                         [this](engine::Event&) { onActivate(); });
        addEventListener(engine::EventType::DEACTIVATE, "onDeactivate",
                         [this](engine::Event&) { onDeactivate(); });
        if (auto* s = stage()) {
            s->addEventListener(engine::EventType::KEY_DOWN, "onBackBtn", [this](engine::Event& e) {
                onBackBtn(static_cast<engine::KeyboardEvent&>(e));
            });
            s->addEventListener(engine::EventType::NETWORK_CHANGE, "onNetworkChange",
                                [this](engine::Event&) { onNetworkChange(); });
        }
    }
    addAds();
    if (soundOn) playMusic();
}

void Main::onNetworkChange() {
    if (!bigAdContainer) return;
    if (auto panel = bigAdContainer->child<BigAdContainerHolder_133>("container")) panel->initAD();
}

bool Main::panelOnline() const {
    // With no panel container at all the answer is true, so levels are not held back. A container
    // that lacks its panel counts as offline.
    if (!bigAdContainer) return true;
    auto panel = bigAdContainer->child<BigAdContainerHolder_133>("container");
    return panel && panel->isOnline;
}

// ---------------------------------------------------------------- game state

void Main::initiateOnce() {
    adBlock();
    useAccelerometer = false;
    done = false;
    stageFocus = true;
    result = "undef";
    debug = false;
    soundOn = true;
    musicSnd = librarySound("Music");
    menuSnd = librarySound("Menu");
    idleSnd = librarySound("Idle");
    accSnd = librarySound("Acc");
    accSnd2 = librarySound("Tank");
    starsSnd = librarySound("Stars");
    btnSnd = librarySound("ButtonS");
    firstTimePlay = 1;
    pauseMusicPosition = 0;
    pauseMusicPosition2 = 0;
    isMusicMenu = true;
    currentLevel = 1;
    selectableLevel = 1;
    totalLevels = 18;
    starsMax = 21;
    timeStep = 1.0 / game::kFrameRate;
    velocityIterations = 6;
    positionIterations = 2;
    currentCar = 0;
    selectableCar = 1;
    playerSpeed.clear();
    playerWheels.clear();
    pretMasini.clear();
    ownedCars.clear();
    for (const TruckSpec& truck : TruckTable::all()) {
        playerSpeed.push_back(truck.topSpeed);
        playerWheels.push_back(truck.wheels);
        pretMasini.push_back(truck.unlockLevel);
        ownedCars.push_back(ownedCars.empty() ? 1 : 0);
    }
    levelDuration.assign(48, 90000);
    nointernetscreenStartLevel = std::floor(totalLevels / 4);
    Load();
}

void Main::initiateEveryTime() {
    firstTimePlay = 0;
    resetKeys();
    pauzaOn = false;
    if (run_) {
        run_->dreptunghi = engine::Rect::of(STAGEWIDTHScale / 3.5, STAGEHEIGHT / 2.0, 1, 1);
        run_->startValues();
    }
    timeBeforEndScreen = 30;
    idleSndIsPlaying = false;
    isAcc = false;
    tilt = 0;
    gameStarted = true;
    gameStartedLast = false;
    notStarted = true;
    canShowInterstitial = true;
    canShowResults = true;
}

void Main::resetKeys() {
    isUp = isDown = isLeft = isRight = false;
    spacePress = false;
}

// ---------------------------------------------------------------- saved progress

void Main::Load() {
    if (auto v = saveData->getNumber(ProgressKeys::currentLevel)) currentLevel = *v;
    if (auto v = saveData->getNumber(ProgressKeys::selectableLevel)) selectableLevel = *v;
    if (auto v = saveData->getNumber(ProgressKeys::currentCar)) currentCar = *v;
    if (auto v = saveData->getNumber(ProgressKeys::selectableCar)) selectableCar = *v;
    if (auto v = saveData->getNumber(ProgressKeys::firstTimePlay)) firstTimePlay = *v != 0 ? 1 : 0;
    if (auto v = saveData->getBool(ProgressKeys::soundOn)) soundOn = *v;
    if (auto v = saveData->getBool(ProgressKeys::done)) done = *v;
    keepProgressInRange();
}

namespace {
// A whole number within [low, high]; anything else (a fraction, out of range, not a number)
// is cut toward zero and brought to the nearest bound, or `fallback` when it is no number.
double wholeIn(double v, double low, double high, double fallback) {
    if (!std::isfinite(v)) return fallback;
    // + 0.0 turns the -0 that trunc gives a fraction just below zero into a plain 0.
    return std::clamp(std::trunc(v), low, high) + 0.0;
}
}  // namespace

// Only Save writes the store, and it writes only values in these ranges; a file edited by hand
// or written by another build could hold anything, and the tables are read with these numbers.
void Main::keepProgressInRange() {
    const double levels = totalLevels;
    const double trucks = TruckTable::kCount;
    // The selectable values are settled first because they bound the current ones. A stored
    // selectable level of 25 with current level 30 ends as 18 and 18.
    selectableLevel = wholeIn(selectableLevel, 1, levels, 1);
    currentLevel = wholeIn(currentLevel, 1, selectableLevel, 1);
    selectableCar = wholeIn(selectableCar, 1, trucks, 1);
    // Trucks count from 0 while selectableCar is a number of trucks: with 3 selectable, currentCar
    // may be 0 to 2.
    currentCar = wholeIn(currentCar, 0, selectableCar - 1, 0);
}

void Main::Save() {
    saveData->setNumber(ProgressKeys::currentLevel, currentLevel);
    saveData->setNumber(ProgressKeys::selectableLevel, selectableLevel);
    saveData->setNumber(ProgressKeys::currentCar, currentCar);
    saveData->setNumber(ProgressKeys::selectableCar, selectableCar);
    saveData->setNumber(ProgressKeys::firstTimePlay, firstTimePlay);
    saveData->setBool(ProgressKeys::soundOn, soundOn);
    saveData->setBool(ProgressKeys::done, done);
    saveData->flush();
}

// ---------------------------------------------------------------- helpers

double Main::randomNumber(double min, double max) { return RandomSource::between(min, max); }
