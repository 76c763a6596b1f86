#pragma once
#include <cstdint>
#include <memory>

#include "app/ScratchFolder.h"
#include "code/Main.h"
#include "engine/app/App.h"

// The whole game on the headless app for the bot's drives, set up as `vellamunt --headless
// --screen WxH` sets it up: the game's settings, its random draws seeded alike, a scratch store
// that goes with it, and no feed server (the drives put the promotion panel online themselves).
class BotGame {
public:
    explicit BotGame(int32_t screenWidth = 1280, int32_t screenHeight = 720);
    ~BotGame();
    BotGame(const BotGame&) = delete;
    BotGame& operator=(const BotGame&) = delete;

    engine::App& app() { return *app_; }
    Main& main() { return *main_; }

    // Runs frames until the title stands (the root's third frame).
    void toTitle();
    // Runs frames until the app's frame count is a multiple of `n`. The virtual clock's steps
    // (33, 33, 34 ms) repeat every three frames, so drives that start in step time the same.
    void alignFrames(int64_t n);
    // Runs frames until the app's frame count reaches `frame`.
    void runTo(int64_t frame);
    // Levels above the free ones open only with the promotion feed loaded: call it loaded.
    static void putPanelOnline();

private:
    ScratchFolder store_;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<Main> main_;
};
