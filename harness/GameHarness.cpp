#include "harness/GameHarness.h"

#include <random>

#include "code/GameBoot.h"
#include "code/GameSettings.h"
#include "code/Main.h"
#include "engine/net/Http.h"
#include "engine/time/Clock.h"
#include "root/RandomSource.h"

namespace {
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
    if (storeDir_.empty()) {
        storeDir_ = freshFolder();
        ownsStore_ = true;
    }
    engine::Settings settings;
    GameSettings::addDefaults(settings);
    // No test reaches outside this machine: an unused local port refuses the feed at once.
    settings.set("feedServer", "http://127.0.0.1:9");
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
    if (!config.waitForNetwork) app_->http().setTiming(engine::Http::Timing::Poll);
    main_ = GameBoot::start(*app_);
    RandomSource::seed(config.randomSeed);
}

GameHarness::~GameHarness() {
    main_.reset();
    app_.reset();
    Main::resetStatics();
    if (ownsStore_) std::filesystem::remove_all(storeDir_);
}

GameRoot& GameHarness::root() { return *main_; }

engine::MovieClip& GameHarness::rootClip() { return *main_; }

LevelRun* GameHarness::run() { return main_->run(); }

std::vector<std::string> GameHarness::screens() {
    std::vector<std::string> names;
    for (auto& c : main_->children()) names.push_back(c->name);
    return names;
}

std::string GameHarness::topScreen() {
    auto n = main_->numChildren();
    return n ? main_->getChildAt(n - 1)->name : "";
}

void GameHarness::show(Screen screen, const std::string& result) {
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
            m.result = result;
            m.showResults();
            break;
    }
}

void GameHarness::clearScreens() { main_->removeAllChilds(*main_); }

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

bool GameHarness::focused() { return main_->stageFocus; }

void GameHarness::setFocus(bool focused) { main_->stageFocus = focused; }

double GameHarness::countdown() { return main_->gameTime; }

void GameHarness::save() { main_->Save(); }

void GameHarness::resetShared() { Main::resetStatics(); }

double GameHarness::randomNumber(double min, double max) { return Main::randomNumber(min, max); }

double GameHarness::praise(bool backflip) {
    Main::showTextTrick(backflip);
    return Main::at;
}

void GameHarness::frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) app_->tick();
}

void GameHarness::toTitle() {
    until([&] { return main_->titleScreen != nullptr; }, 400);
}

engine::DisplayObject* GameHarness::find(const std::string& path) {
    return engine::findByPath(app_->stage(), path);
}

bool GameHarness::click(const std::string& path) {
    auto* obj = find(path);
    return obj && app_->clickCentreOf(*obj);
}
