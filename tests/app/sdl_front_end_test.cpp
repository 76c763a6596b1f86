// The desktop game in its real SDL window (SDL's dummy video and audio drivers), played through
// SDL's own event queue: start, PLAY, through the menus into level 1, the accelerator held.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "code/Bike.h"
#include "engine/app/App.h"
#include "engine/display/Stage.h"
#include "engine/sdl/SdlFrontEnd.h"
#include "harness/GameHarness.h"
#include "levels/LevelStore.h"
#include "root/SharedState.h"

namespace {

// Plays the real SDL front end from inside its own loop. The fixture builds a game that is not
// headless, a test opens an `SdlFrontEnd` on its app, and `run` blocks while a frame hook watches
// the game and pushes SDL events in answer. Each hook is a small state machine kept in captured
// locals, since it is entered afresh on every call. It ends by pushing `SDL_QUIT`, which lets
// `run` return, so most checks stand after that call and read what the hook left behind.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver names when its video and audio start, so they are set before the
        // game and the window exist.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        GameHarness::Config config;
        config.headless = false;
        game_ = std::make_unique<GameHarness>(config);
        app_ = &game_->app();
    }
    // `app_` points into the game and dangles from here on; windows are locals of the test bodies
    // and are already gone.
    void TearDown() override { game_.reset(); }

    std::string top() { return game_->topScreen(); }
    // A left click at the centre of a button of the screen on top, as SDL events.
    void pushClick(const std::string& child) {
        auto& root = game_->rootClip();
        // The last child is the one drawn on top. An empty root or a child that is no container
        // gives null, which the assertion below reports.
        auto screen = root.numChildren() ? std::dynamic_pointer_cast<engine::Container>(
                                               root.getChildAt(root.numChildren() - 1))
                                         : nullptr;
        auto button = screen ? screen->getChildByName(child) : nullptr;
        // A failed assertion leaves only this helper: no click is pushed, and the calling hook
        // carries on.
        ASSERT_TRUE(button) << child << " on " << top();
        engine::Rect r = button->getBounds(nullptr);
        // The centre goes through the stage's current view, so the click also lands on the button
        // in a letterboxed window.
        engine::Point p = app_->stage().stageToScreen({r.x + r.width / 2, r.y + r.height / 2});
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.which = 0;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = int(p.x);
            e.button.y = int(p.y);
            SDL_PushEvent(&e);
        }
    }
    void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<GameHarness> game_;
    engine::App* app_ = nullptr;
};

TEST_F(SdlWindow, APlayerGetsFromTheTitleIntoADrivingTruck) {
    engine::SdlFrontEnd window(*app_);
    // The screens in the order the player meets them, and the button that leads on from each.
    const std::vector<std::pair<std::string, std::string>> path = {
        {"TitleScreen", "playTitle"},
        {"Instructions", "playInstr"},
        {"Select", "playSelect"},
        {"SelectLevel", "playSelectLvl"},
    };
    // Moves on only when a click has been pushed, so a screen that stays up for several frames is
    // clicked once.
    size_t step = 0;
    int waited = 0, driving = 0;
    double startX = 0;
    std::vector<std::string> seen;
    window.setFrameHook([&] {
        // Frames go as fast as the window allows; the game's own steps are per frame.
        app_->stage().frameRate = 1000;
        // Gives up after 3000 hook calls by quitting, so that a stuck menu ends in the failed
        // checks below instead of a loop without end.
        if (++waited > 3000) {
            pushKey(SDL_KEYUP, SDLK_UP);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return;
        }
        if (step < path.size()) {
            if (top() != path[step].first) return;
            seen.push_back(top());
            pushClick(path[step].second);
            ++step;
            return;
        }
        // The run and its truck may not be there yet in the frames after the last menu click.
        if (!game_->run() || !game_->run()->masina) return;
        if (driving == 0) {
            startX = game_->run()->masina->bodyB->GetPosition().x;
            // Pushed once with no key-up on the normal way out, so the key is still held when
            // `isUp` is checked after the loop.
            pushKey(SDL_KEYDOWN, SDLK_UP);
        }
        // The first driving call brings the count to 1, so the quit comes 149 hook calls after the
        // key went down.
        if (++driving == 150) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_EQ(window.run(false), 0);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"TitleScreen", "Instructions", "Select", "SelectLevel"}));
    ASSERT_TRUE(game_->run() && game_->run()->masina)
        << "no level run; the last screen was " << top();
    EXPECT_EQ(SharedState::currentLevel, 1);
    EXPECT_TRUE(SharedState::isUp) << "the accelerator key reached the game";
    EXPECT_GT(game_->run()->masina->bodyB->GetPosition().x - startX, 10) << "the truck drove off";
}

// The front end's window: earlier tests in this process may have opened and closed others.
SDL_Window* openWindow() {
    // SDL returns null for an id with no live window, so closed ones are passed over and the
    // lowest open id wins.
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

TEST_F(SdlWindow, OpeningTheWindowLeavesThePlayersComposeSettingAsItWas) {
    // Set or not, the player's compose file is what programs the game opens later see.
    for (const char* setting : {"/home/player/.XCompose", static_cast<const char*>(nullptr)}) {
        if (setting)
            setenv("XCOMPOSEFILE", setting, 1);
        else
            unsetenv("XCOMPOSEFILE");
        // Built anew on each pass, after the variable is set, so that each setting meets a fresh
        // opening.
        engine::SdlFrontEnd window(*app_);
        // Tells a hook that was never called apart from a variable that is unset.
        std::string seen = "<not run>";
        window.setFrameHook([&] {
            const char* now = std::getenv("XCOMPOSEFILE");
            seen = now ? now : "<unset>";
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        EXPECT_EQ(window.run(false), 0);
        EXPECT_EQ(seen, setting ? setting : "<unset>");
    }
    unsetenv("XCOMPOSEFILE");
}

TEST_F(SdlWindow, AResizedWindowShowsTheLaidOutViewAndTakesClicksOnIt) {
    engine::SdlFrontEnd window(*app_);
    bool resized = false, clicked = false;
    engine::Stage::View view;
    window.setFrameHook([&] {
        app_->stage().frameRate = 1000;
        if (!resized) {
            if (top() != "TitleScreen") return;
            resized = true;
            SDL_SetWindowSize(openWindow(), 1000, 750);
            return;
        }
        if (!clicked) {
            // The new size reaches the stage through the window's loop, not at the call above; a
            // click pushed earlier would be placed by the old view.
            if (app_->stage().screenWidth() != 1000) return;
            view = app_->stage().view();
            clicked = true;
            pushClick("playTitle");
            return;
        }
        if (top() == "TitleScreen") return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    EXPECT_EQ(window.run(false), 0);
    ASSERT_TRUE(clicked) << "the window never took its new size";
    EXPECT_EQ(app_->stage().screenHeight(), 750);
    EXPECT_TRUE(view.letterboxed);
    // The laid-out 1280 x 720 view shrinks by 1000 / 1280 = 0.78125, and 720 * 0.78125 = 562.5,
    // leaving 187.5 pixels for the bars.
    EXPECT_NEAR(view.shown.height, 562.5, 0.01) << "the 16:9 view, 1000 pixels wide";
    EXPECT_EQ(top(), "Instructions") << "PLAY, clicked where the resized window shows it";
}

}  // namespace

namespace {

// What the game stands at when focus comes back: read as SDL queues the event, while the
// window's loop waits for events with the frame rate at 0.
struct AtFocusBack {
    // The starting values are the opposite of what the test expects, so a field never written
    // fails its check.
    bool seen = false, paused = false, focused = true;
    double frameRate = -1;
    GameHarness* game = nullptr;
    engine::Stage* stage = nullptr;
};

// SDL calls an event watch while the event is being queued, before the loop can take it and resume
// the game. The return value of a watch is ignored.
int recordFocusBack(void* data, SDL_Event* e) {
    auto* at = static_cast<AtFocusBack*>(data);
    if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_FOCUS_GAINED) return 1;
    at->seen = true;
    at->paused = SharedState::pauzaOn;
    at->focused = at->game->stageFocus();
    at->frameRate = at->stage->frameRate;
    return 1;
}

Uint32 giveFocusBack(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    // Zero cancels the timer, so focus comes back once.
    return 0;
}

TEST_F(SdlWindow, AMinimisedWindowPausesSilentlyUntilFocusReturns) {
    engine::SdlFrontEnd window(*app_);
    AtFocusBack at;
    at.game = game_.get();
    at.stage = &app_->stage();
    bool minimised = false, resumed = false;
    window.setFrameHook([&] {
        if (!minimised) {
            // Set only before minimising; on later calls it would overwrite the 30 that the
            // resumed game is checked for.
            app_->stage().frameRate = 1000;
            if (top() != "TitleScreen") return;
            minimised = true;
            // Added before the timer starts, so the focus event cannot slip by unrecorded.
            SDL_AddEventWatch(recordFocusBack, &at);
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
            // With the frame rate at 0 the hook cannot be relied on to send the event, so a timer
            // does, 200 ms later, leaving the loop time to handle the minimising first.
            SDL_AddTimer(200, giveFocusBack, nullptr);
            return;
        }
        if (!at.seen) return;
        resumed = !SharedState::pauzaOn && game_->stageFocus() && app_->stage().frameRate == 30;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    EXPECT_EQ(window.run(false), 0);
    // The watch holds a pointer to the local `at`, so it is removed before the assertion below,
    // which may leave the test early.
    SDL_DelEventWatch(recordFocusBack, &at);
    ASSERT_TRUE(at.seen);
    EXPECT_TRUE(at.paused) << "minimised counts as focus lost";
    EXPECT_FALSE(at.focused);
    EXPECT_EQ(at.frameRate, 0) << "no frames while away";
    EXPECT_TRUE(resumed) << "back at 30 frames a second, unpaused";
}

}  // namespace
