// The pause screen, the silent pause of a lost focus and the exit popup of the back key, with
// their holds on the countdown.
#include <gtest/gtest.h>

#include <functional>

#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/sound/SoundSystem.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "support/GameScreens.h"

namespace {

// One event of the transition table, as the player makes it.
enum class Ev { PauseBtn, Resume, FocusLost, FocusBack, BackKey, No };

// Drives the pause, focus and back key through the same input a player would use. The helpers top,
// playing, stored and forgetStore declared here hide any of the same name in GameScreens; in
// particular, playing takes a symbol and answers yes or no instead of listing what is heard.
class Pause : public GameScreens {
protected:
    void startLevel(double level = 1) {
        run([&] { game_.root().playGame(level); });
        game_.frames(3);  // the countdown is running
    }
    // Returns whether the game took the key. The answer leaves the lambda through a captured
    // variable, and stays false if the lambda is not run.
    bool back() {
        bool taken = false;
        run([&] { taken = game_.app().input().keyDown(engine::Keys::BACK); });
        return taken;
    }
    void focus(bool on) { game_.app().activate(on); }
    void make(Ev e);
    double frameRate() { return game_.app().stage().frameRate; }
    // The last child of the root is drawn over the others, so its name tells which screen is in
    // front; an empty root gives an empty name.
    std::string top() {
        return game_.rootClip().numChildren()
                   ? game_.rootClip().getChildAt(game_.rootClip().numChildren() - 1)->name
                   : "";
    }
    bool playing(const char* symbol) {
        for (auto& c : game_.app().sound().playing())
            if (c.symbol == symbol) return true;
        return false;
    }
    // A save is recognised by its file. A test that asks whether a step saves must call
    // forgetStore just before it, or an earlier save would answer for it. Removing a file that is
    // not there is no error.
    bool stored() { return std::filesystem::exists(game_.storeDir() / "VellamuntProgress.json"); }
    void forgetStore() { std::filesystem::remove(game_.storeDir() / "VellamuntProgress.json"); }
};

// Plays one event of a path. There is no default case, so a compiler that checks switches can
// point out an event added to Ev but not handled here.
void Pause::make(Ev e) {
    switch (e) {
        case Ev::PauseBtn:
            return press("Interfata.pauseBtn");
        case Ev::Resume:
            return press("Pauza.resume");
        case Ev::FocusLost:
            return focus(false);
        case Ev::FocusBack:
            return focus(true);
        case Ev::BackKey:
            back();
            return;
        case Ev::No:
            return press("ExitPopup.noBtn");
    }
}

// What must hold after a path. pauzaOn is true for both kinds of pause, so stageFocus tells them
// apart: it is false only for the silent pause of a lost focus, which puts no screen of its own on
// top.
struct State {
    bool pauzaOn, stageFocus, exitScreenPop;
    const char* top;
};

struct Path {
    const char* what;
    std::vector<Ev> events;
    State after;
};

TEST_F(Pause, TheStatesFollowTheTransitionTable) {
    // Losing focus under the pause screen changes nothing, so its return must not end that pause
    // either. The popup leaves pauzaOn alone, and a silent pause can come and go beneath it
    // without closing it.
    const Path paths[] = {
        {"pause", {Ev::PauseBtn}, {true, true, false, "Pauza"}},
        {"pause, resume", {Ev::PauseBtn, Ev::Resume}, {false, true, false, "ScreenControl"}},
        {"focus lost", {Ev::FocusLost}, {true, false, false, "ScreenControl"}},
        {"focus lost and back",
         {Ev::FocusLost, Ev::FocusBack},
         {false, true, false, "ScreenControl"}},
        {"focus lost under the pause", {Ev::PauseBtn, Ev::FocusLost}, {true, true, false, "Pauza"}},
        {"focus back under the pause",
         {Ev::PauseBtn, Ev::FocusLost, Ev::FocusBack},
         {true, true, false, "Pauza"}},
        {"back key", {Ev::BackKey}, {false, true, true, "ExitPopup"}},
        {"back key twice", {Ev::BackKey, Ev::BackKey}, {false, true, true, "ExitPopup"}},
        {"back key, no", {Ev::BackKey, Ev::No}, {false, true, false, "ScreenControl"}},
        {"back key over the pause, no",
         {Ev::PauseBtn, Ev::BackKey, Ev::No},
         {true, true, false, "Pauza"}},
        {"focus lost under the popup",
         {Ev::BackKey, Ev::FocusLost},
         {true, false, true, "ExitPopup"}},
        {"focus back under the popup",
         {Ev::BackKey, Ev::FocusLost, Ev::FocusBack},
         {false, true, true, "ExitPopup"}},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        startLevel();
        for (Ev e : p.events) {
            make(e);
            // A frame runs after each event, so the expected state has to survive a frame and not
            // just the event handler.
            game_.frames(1);
        }
        EXPECT_EQ(SharedState::pauzaOn, p.after.pauzaOn);
        EXPECT_EQ(game_.stageFocus(), p.after.stageFocus);
        EXPECT_EQ(SharedState::exitScreenPop, p.after.exitScreenPop);
        EXPECT_EQ(top(), p.after.top);
        // Leave the state for the next path: popup and pause down, focus back.
        focus(true);
        // The popup lies over the pause screen, so it goes first. Focus is already back at this
        // point, which has ended any silent pause.
        if (SharedState::exitScreenPop) press("ExitPopup.noBtn");
        // Only a pause with its screen up can remain here. Had a silent one been left, there would
        // be no Pauza screen to press resume on.
        if (SharedState::pauzaOn) press("Pauza.resume");
        run([&] { game_.resetLevel(); });
    }
}

// A window without focus still sees the mouse. Its clicks used to reach the buttons that do not
// go through buttonClick: the pause button ended the silent pause behind the player's back, and
// the return of focus then left stageFocus false for good, so every menu button went deaf.
TEST_F(Pause, ClicksWithoutFocusNeverReachTheGame) {
    // open brings the game to a screen while it still has focus; clicks are then pressed without
    // it. The double click is its own case because a first click that got through could be undone
    // by a second.
    struct Case {
        const char* what;
        std::function<void()> open;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {"the pause button", [&] { startLevel(); }, {"Interfata.pauseBtn"}},
        {"the pause button twice",
         [&] { startLevel(); },
         {"Interfata.pauseBtn", "Interfata.pauseBtn"}},
        {"the pause screen's resume",
         [&] {
             startLevel();
             press("Interfata.pauseBtn");
         },
         {"Pauza.resume"}},
        {"a level button",
         [&] {
             run([&] {
                 game_.clearScreens();
                 game_.show(GameHarness::Screen::SelectLevel);
             });
         },
         {"SelectLevel.container.zone1.anim.level1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        // Taken with focus still held: the screens and the pause flag must be the same after the
        // clicks, and the flag again after focus returns.
        const auto before = screens();
        const bool paused = SharedState::pauzaOn;
        focus(false);
        for (const auto& path : c.clicks) {
            press(path);
            game_.frames(1);
        }
        EXPECT_EQ(screens(), before);
        // Frames stop only when the loss of focus itself has to halt the game. An open pause
        // screen already holds the run, so its frame rate stays at 30; the level menu and a
        // running level go to 0.
        EXPECT_EQ(frameRate(), paused ? 30 : 0) << "a silent pause sleeps in the background";
        focus(true);
        EXPECT_TRUE(game_.stageFocus());
        EXPECT_EQ(frameRate(), 30);
        EXPECT_EQ(SharedState::pauzaOn, paused);
        // The run is held by the pause screen, so it is resumed before the countdown can be
        // expected to move.
        if (paused) press("Pauza.resume");
        // The game answers again: the menu buttons of buttonClick, and the run goes on.
        if (top() == "SelectLevel") {
            // This start goes through a menu button, which would stay deaf if stageFocus had
            // remained false.
            press("SelectLevel.container.zone1.anim.level1");
            EXPECT_EQ(top(), "ScreenControl");
            game_.frames(2);  // the countdown starts at the first running frame
        }
        const double left = game_.gameTime();
        game_.frames(3);
        EXPECT_LT(game_.gameTime(), left) << "the countdown runs";
        back();
        press("ExitPopup.noBtn");
        EXPECT_FALSE(SharedState::exitScreenPop) << "the popup's buttons answer";
        press("Interfata.pauseBtn");
        // The menu button also ends the level, so the next case opens without a run left over from
        // this one.
        press("Pauza.menub");
        EXPECT_EQ(top(), "SelectLevel") << "the pause screen's buttons answer";
    }
}

TEST_F(Pause, NoTimeSpentUnderAnyHoldIsTakenOffTheCountdown) {
    // Each path interleaves the holds differently; 40 frames pass under them in all, while
    // 6 running frames pass around them.
    const std::vector<Ev> paths[] = {
        {Ev::PauseBtn, Ev::Resume},
        {Ev::FocusLost, Ev::FocusBack},
        {Ev::BackKey, Ev::No},
        {Ev::PauseBtn, Ev::BackKey, Ev::No, Ev::Resume},
        {Ev::BackKey, Ev::FocusLost, Ev::FocusBack, Ev::No},
        {Ev::PauseBtn, Ev::FocusLost, Ev::FocusBack, Ev::BackKey, Ev::No, Ev::Resume},
    };
    for (const auto& events : paths) {
        startLevel();
        const double before = game_.gameTime();
        game_.frames(3);
        // The 40 frames are split over the gaps between events: 40 in one gap for two events, 13
        // in each of three for four, 8 in each of five for six. No frames follow the last event
        // here, because by then the holds are gone.
        for (size_t i = 0; i < events.size(); ++i) {
            make(events[i]);
            // Frames under the holds, between one event and the next.
            if (i + 1 < events.size()) game_.frames(int64_t(40 / (events.size() - 1)));
        }
        // A hold still in force would stop the clock for the closing frames and make the loss look
        // smaller than it is.
        ASSERT_FALSE(SharedState::pauzaOn || SharedState::exitScreenPop);
        game_.frames(3);
        // gameTime counts down, so the difference is the time taken off. Six running frames cost
        // 200 ms; if the 40 held frames were charged too, it would be about 1533 ms.
        const double lost = before - game_.gameTime();
        // Six running frames of 33 or 34 ms, and a frame's worth of slack at each way back in.
        EXPECT_NEAR(lost, 6 * 1000.0 / 30, 1000.0 / 30 + 1) << events.size();
        run([&] { game_.resetLevel(); });
    }
}

TEST_F(Pause, OpeningThePauseSilencesAllThenClicks) {
    startLevel();
    // Both sounds must be heard first, or their absence after the pause would prove nothing.
    ASSERT_TRUE(plays("Music"));
    ASSERT_TRUE(plays("Idle"));
    game_.frames(10);
    // Cleared right before the press, so that a true value afterwards comes from opening the pause
    // and not from an earlier frame.
    engine::Services::get().redrawRequested = false;
    press("Interfata.pauseBtn");
    EXPECT_FALSE(plays("Music"));
    EXPECT_FALSE(plays("Idle"));
    EXPECT_TRUE(plays("ButtonS")) << "the click comes after the stop";
    EXPECT_TRUE(engine::Services::get().redrawRequested) << "the paused state is drawn at once";
    const double remembered = game_.pauseMusicPosition();
    EXPECT_GT(remembered, 0);

    // Removed after the pause has opened, so the file found later was written by the resume.
    forgetStore();
    game_.frames(30);
    press("Pauza.resume");
    EXPECT_TRUE(stored()) << "resume saves";
    EXPECT_EQ(frameRate(), 30);
    EXPECT_TRUE(plays("Music"));
    EXPECT_TRUE(plays("Idle"));
}

TEST_F(Pause, FocusLostOnAMenuStopsTheMusicAndTheFrames) {
    ASSERT_TRUE(plays("Menu"));
    // Gives the menu track some time to play, so that the remembered position can be told from a
    // start at zero.
    game_.frames(20);
    focus(false);
    EXPECT_FALSE(plays("Menu"));
    EXPECT_EQ(frameRate(), 0);
    EXPECT_FALSE(game_.stageFocus());
    // On a menu it is the menu track's position that is stored, hence pauseMusicPosition2.
    const double at = game_.pauseMusicPosition2();
    EXPECT_GT(at, 0);
    focus(true);
    EXPECT_EQ(frameRate(), 30);
    EXPECT_TRUE(plays("Menu"));
    EXPECT_FALSE(plays("Idle")) << "no engine loop on a menu";
    EXPECT_TRUE(plays("ButtonS")) << "every activation clicks";
}

TEST_F(Pause, TheBackKeyIsAlwaysTakenAndNeverReachesTheRun) {
    startLevel();
    // The up key reaches the run and sets isUp, which shows that the level is listening to keys
    // when the back key arrives.
    run([&] { game_.app().input().keyDown(engine::Keys::UP); });
    EXPECT_TRUE(SharedState::isUp);
    EXPECT_TRUE(back());
    EXPECT_EQ(top(), "ExitPopup");
    EXPECT_TRUE(plays("Music")) << "the popup stops no sound";
    EXPECT_TRUE(back()) << "taken again while the popup is up";
    // top would read ExitPopup with one popup or with two stacked, so the children are counted to
    // see that the second press added none.
    int popups = 0;
    for (auto& c : game_.rootClip().children()) popups += c->name == "ExitPopup";
    EXPECT_EQ(popups, 1);
    press("ExitPopup.noBtn");
    EXPECT_EQ(top(), "ScreenControl");
    EXPECT_EQ(frameRate(), 30);
}

TEST_F(Pause, TheBackKeyClosesTheOpenPromotionPanelFirst) {
    auto& panel = *SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container");
    // The panel's content is set up once, before the loop; both rounds then open and close the
    // same panel.
    run([&] { panel.initContainer(); });
    // The title comes first because the second round starts a level and leaves it running.
    for (bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "in a level" : "on the title");
        if (inLevel) startLevel();
        ASSERT_TRUE(game_.click("mobileBigAd.container.openBtn"));
        ASSERT_TRUE(SharedState::bigAdContainerOn);
        EXPECT_TRUE(back());
        EXPECT_FALSE(SharedState::bigAdContainerOn) << "the panel closes";
        // The panel covers the screen, so one press that did both things would leave a question
        // the player could not see. The flag is checked as well as the top screen for that reason.
        EXPECT_FALSE(SharedState::exitScreenPop) << "no popup hidden under it";
        EXPECT_NE(top(), "ExitPopup");
        game_.frames(10);  // the panel slides out
        back();
        EXPECT_EQ(top(), "ExitPopup") << "the next press asks";
        press("ExitPopup.noBtn");
    }
}

TEST_F(Pause, YesLeavesTheAppWithoutSaving) {
    back();
    // Removed once the popup is already open, so only the yes button could bring the file back.
    forgetStore();
    press("ExitPopup.yesBtn");
    EXPECT_TRUE(engine::Services::get().exitRequested);
    EXPECT_FALSE(stored());
    EXPECT_TRUE(game_.app().sound().playing().empty());
}

TEST_F(Pause, MenuAndResetLeaveThePauseForTheLevelsOrANewRun) {
    // Level 2 and not the default 1, so the check at the end can tell that reset kept the level
    // from a fall back to the first.
    startLevel(2);
    press("Interfata.pauseBtn");
    forgetStore();
    press("Pauza.menub");
    EXPECT_TRUE(stored());
    EXPECT_FALSE(SharedState::pauzaOn);
    EXPECT_EQ(top(), "SelectLevel");
    EXPECT_TRUE(game_.isMusicMenu());
    EXPECT_TRUE(plays("Menu"));
    // Update is the run's frame listener; with it gone, the level no longer advances behind the
    // menu.
    EXPECT_FALSE(game_.rootClip().hasListener(engine::EventType::ENTER_FRAME, "Update"));

    startLevel(2);
    press("Interfata.pauseBtn");
    forgetStore();
    press("Pauza.resetb");
    EXPECT_TRUE(stored());
    EXPECT_FALSE(SharedState::pauzaOn);
    EXPECT_EQ(top(), "ScreenControl");
    // Reset leaves through the same pause but starts a new run, so here the frame listener must be
    // present.
    EXPECT_TRUE(game_.rootClip().hasListener(engine::EventType::ENTER_FRAME, "Update"));
    EXPECT_EQ(SharedState::currentLevel, 2);
}

TEST_F(Pause, ResetRefusedByTheGateLeavesNoPause) {
    startLevel(1);
    press("Interfata.pauseBtn");
    // The level is changed under the open pause because reset starts whatever currentLevel holds.
    // Level 6 with the panel offline is refused, where a reset to level 1 would not reach this
    // branch.
    SharedState::currentLevel = 6;
    SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container")->isOnline = false;
    press("Pauza.resetb");
    EXPECT_EQ(top(), "NoInternetScreen");
    // No new run starts to clear the flag, so the refusal itself has to leave it down; otherwise
    // the game would count as paused with no pause screen to resume from.
    EXPECT_FALSE(SharedState::pauzaOn);
}

}  // namespace
