#include "harness/GameHarness.h"

#include <random>

#include "code/GameBoot.h"
#include "code/GameSettings.h"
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
    o.headless = true;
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
