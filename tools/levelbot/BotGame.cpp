#include "tools/levelbot/BotGame.h"

#include <random>

#include "code/GameClasses.h"
#include "code/GameSettings.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/RandomSource.h"

namespace {
std::filesystem::path freshFolder() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("vellamunt-bot-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

BotGame::BotGame(int32_t screenWidth, int32_t screenHeight) : storeDir_(freshFolder()) {
    engine::Settings settings;
    GameSettings::addDefaults(settings);
    // Nothing leaves this machine: an unused local port refuses the feed at once.
    settings.set("feedServer", "http://127.0.0.1:9");
    engine::App::Options o;
    o.headless = true;
    o.screenWidth = screenWidth;
    o.screenHeight = screenHeight;
    o.assetDir = VM_ASSET_DIR;
    o.soundDir = VM_SOUND_DIR;
    o.storeDir = storeDir_.string();
    o.adsMode = settings.get("ads");
    o.fontPath = settings.get("font");
    o.fontBoldPath = settings.get("fontBold");
    app_ = std::make_unique<engine::App>(o, settings);
    GameClasses::registerAll(app_->library());
    main_ = std::make_shared<Main>();
    RandomSource::seed(1);
    main_->name = "root";
    app_->run([&] { app_->stage().addChild(main_); });
}

BotGame::~BotGame() {
    main_.reset();
    app_.reset();
    Main::resetStatics();
    std::error_code ignored;
    std::filesystem::remove_all(storeDir_, ignored);
}

void BotGame::toTitle() {
    for (int32_t i = 0; i < 400 && !main_->titleScreen; ++i) app_->tick();
}

void BotGame::alignFrames(int64_t n) {
    while (app_->frame() % n != 0) app_->tick();
}

void BotGame::runTo(int64_t frame) {
    while (app_->frame() < frame) app_->tick();
}

void BotGame::putPanelOnline() {
    if (!Main::bigAdContainer) return;
    if (auto panel = Main::bigAdContainer->child<BigAdContainerHolder_133>("container"))
        panel->isOnline = true;
}
