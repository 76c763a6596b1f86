/*
 * Starts a whole game headless in this process, steps it tick by tick and clears it away. The
 * constructor fills in a command line, loads the settings through it, builds the app from both and
 * puts the root on its stage; the stepping methods then advance that one app's frame count.
 */
#include "tools/levelbot/BotGame.h"

#include <filesystem>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/LaunchOptions.h"
#include "code/GameClasses.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/RandomSource.h"

namespace {
// Data is found from the program's folder, as the game finds it.
std::filesystem::path programFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}
}  // namespace

BotGame::BotGame(int32_t screenWidth, int32_t screenHeight) : store_("vellamunt-bot") {
    CommandLine cmd;
    cmd.headless = true;
    cmd.screenWidth = screenWidth;
    cmd.screenHeight = screenHeight;
    cmd.storeDir = store_.path().string();
    // Nothing leaves this machine: an unused local port refuses the feed at once.
    cmd.overrides = {"feedServer=http://127.0.0.1:9"};
    engine::Settings settings;
    LaunchOptions::loadSettings(cmd, settings);
    app_ = std::make_unique<engine::App>(
        LaunchOptions::make(cmd, settings, programFolder(), std::nullopt), settings);
    GameClasses::registerAll(app_->library());
    main_ = std::make_shared<Main>();
    RandomSource::seed(HeadlessRunner::kRandomSeed);
    main_->name = "root";
    app_->run([&] { app_->stage().addChild(main_); });
}

// The statics outlive this object, so they are reset last, once root and app are released; the
// scratch folder, a member, goes after that.
BotGame::~BotGame() {
    main_.reset();
    app_.reset();
    Main::resetStatics();
}

void BotGame::toTitle() {
    // Gives up after 400 frames, so the title may still be missing on return.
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
