// The screens of the menus and the one click handler of their buttons, clicked for real.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "support/GameScreens.h"

namespace {

class Flow : public GameScreens {
protected:
    // Tells whether the button sound plays. Where silence is expected, the tests call hush()
    // before the press, so that an earlier click is not taken for this one.
    bool clickHeard() { return plays("ButtonS"); }
    std::string storeText() {
        std::ifstream in(game_.storeDir() / "VellamuntProgress.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A run is recognised by its frame listener on the root clip, not by the screen that shows.
    bool running() {
        return game_.rootClip().hasListener(engine::EventType::ENTER_FRAME, "Update");
    }
    // Clears the root first, so that screens() afterwards lists what the opener and the press put
    // there and nothing from an earlier case.
    void toScreen(const std::function<void()>& opener) {
        run([&] {
            game_.clearScreens();
            opener();
        });
    }
};

// Every button's row of the click table, from the screen it sits on to what follows.
struct Row {
    // Printed with a failure, to tell which row it came from.
    const char* what;
    std::function<void(GameHarness&)> before;  // state and screen the click starts from
    const char* button;
    // From the bottom up: {"TitleScreen", "Options"} has the options lying over the title.
    std::vector<std::string> after;  // the root's children after it
    bool saves;
};

TEST_F(Flow, EveryButtonLeadsWhereItsRowSays) {
    // Clears the root once more, so that a row built on it does not depend on what was open
    // before.
    const auto title = [](GameHarness& m) { m.clearScreens(), m.show(GameHarness::Screen::Title); };
    const Row rows[] = {
        {"play on a first start",
         [&](GameHarness& m) { title(m); },
         "TitleScreen.playTitle",
         {"Instructions"},
         false},
        {"play once a run has started",
         [&](GameHarness& m) {
             // The loop below sets 1, a first start, before each row; 0 stands for a run that has
             // been started, and play then skips the instructions.
             m.firstTimePlay() = 0;
             title(m);
         },
         "TitleScreen.playTitle",
         {"Select"},
         false},
        {"options lie over the title",
         [&](GameHarness& m) { title(m); },
         "TitleScreen.options",
         {"TitleScreen", "Options"},
         false},
        {"back from the options takes them alone",
         [&](GameHarness& m) {
             // The options need the title beneath them, because this row checks that the title is
             // what remains.
             title(m);
             m.show(GameHarness::Screen::Options);
         },
         "Options.backOptions",
         {"TitleScreen"},
         false},
        {"instructions from the options",
         [&](GameHarness& m) {
             title(m);
             m.show(GameHarness::Screen::Options);
         },
         "Options.instructionsBtn",
         {"Instructions"},
         false},
        {"the sound switch saves",
         [&](GameHarness& m) {
             title(m);
             m.show(GameHarness::Screen::Options);
         },
         "Options.instructionsSound",
         {"TitleScreen", "Options"},
         true},
        {"play from the instructions",
         [](GameHarness& m) { m.show(GameHarness::Screen::Instructions); },
         "Instructions.playInstr",
         {"Select"},
         false},
        {"back from the instructions saves",
         [](GameHarness& m) { m.show(GameHarness::Screen::Instructions); },
         "Instructions.backInstr",
         {"TitleScreen"},
         true},
        {"play from the truck selection saves",
         [](GameHarness& m) { m.show(GameHarness::Screen::Select); },
         "Select.playSelect",
         {"SelectLevel"},
         true},
        {"back from the trucks on a first start",
         [](GameHarness& m) { m.show(GameHarness::Screen::Select); },
         "Select.backSelect",
         {"Instructions"},
         false},
        {"back from the trucks later",
         [](GameHarness& m) {
             // The same button as in the row before, with the other state: 1 leads back to the
             // instructions, 0 to the title.
             m.firstTimePlay() = 0;
             m.show(GameHarness::Screen::Select);
         },
         "Select.backSelect",
         {"TitleScreen"},
         false},
        {"back from the levels",
         [](GameHarness& m) { m.show(GameHarness::Screen::SelectLevel); },
         "SelectLevel.backSelectLvl",
         {"Select"},
         false},
        {"lost: restart opens the trucks",
         [](GameHarness& m) {
             // The results belong to a run, so one is started first, and the result is set before
             // the screen that reads it opens.
             m.root().playGame(1);
             m.result() = "lost";
             m.show(GameHarness::Screen::Results);
         },
         "Lost.restart",
         {"Select"},
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        game_.firstTimePlay() = 1;
        toScreen([&] { r.before(game_); });
        // Comes after the opening, so that a save made on the way to the screen is not counted as
        // one made by the click.
        forgetStore();
        press(r.button);
        // The whole list is compared, so a screen that should have closed fails the row just as a
        // missing one does.
        EXPECT_EQ(screens(), r.after);
        EXPECT_EQ(stored(), r.saves) << "saved";
    }
}

TEST_F(Flow, PlayOnTheLevelSelectionStartsTheCurrentLevel) {
    // Two separate numbers: how far the levels are open and which one play starts. Both are 3, so
    // the run starts on an open level.
    game_.root().selectableLevel = 3;
    SharedState::currentLevel = 3;
    toScreen([&] { game_.show(GameHarness::Screen::SelectLevel); });
    press("SelectLevel.playSelectLvl");
    EXPECT_TRUE(running());
    EXPECT_EQ(SharedState::currentLevel, 3);
    // Starting a level ends the first start, which changes where play and back lead from then on.
    EXPECT_EQ(game_.firstTimePlay(), 0);
}

TEST_F(Flow, WithoutFocusTheButtonsDoNothingNotEvenClick) {
    toScreen([&] { game_.show(GameHarness::Screen::Title); });
    game_.stageFocus() = false;
    // Silences what may still play, so that a sound heard after the press could only come from the
    // press.
    hush();
    press("TitleScreen.playTitle");
    EXPECT_EQ(screens(), std::vector<std::string>{"TitleScreen"});
    EXPECT_FALSE(clickHeard());
    // The same press with focus must work; this shows that the missing focus, and not the button,
    // stopped the first one.
    game_.stageFocus() = true;
    press("TitleScreen.playTitle");
    EXPECT_EQ(screens(), std::vector<std::string>{"Instructions"});
    EXPECT_TRUE(clickHeard());
}

TEST_F(Flow, TheClickSoundFollowsTheSoundSetting) {
    toScreen([&] { game_.show(GameHarness::Screen::Instructions); });
    // Set after the screen is open and before the press, so the setting is read at the time of the
    // click.
    SharedState::soundOn = false;
    hush();
    press("Instructions.playInstr");
    EXPECT_FALSE(clickHeard());
    // Turning sound on from the switch: only the switch's own click is heard.
    toScreen([&] {
        game_.show(GameHarness::Screen::Title);
        game_.show(GameHarness::Screen::Options);
    });
    // The sound is off when the button is pressed, so a click can be heard only if the switch
    // turns it on before the click sound is decided.
    press("Options.instructionsSound");
    EXPECT_TRUE(SharedState::soundOn);
    EXPECT_TRUE(clickHeard());
    // The clip is kept over both presses, because the switch changes its frame in place: frame 1
    // while the sound is on, frame 2 while it is off.
    auto toggle =
        game_.screen(GameHarness::Screen::Options)->child<engine::MovieClip>("instructionsSound");
    EXPECT_EQ(toggle->currentFrame(), 1);
    press("Options.instructionsSound");
    EXPECT_FALSE(SharedState::soundOn);
    EXPECT_EQ(toggle->currentFrame(), 2);
}

TEST_F(Flow, TheStoreLinkFollowsTheDeviceAndLeavesTheScreen) {
    struct Device {
        // A reference to the shared constant itself, which outlives the table.
        const std::string& type;
        const char* address;
    };
    const Device devices[] = {
        {SharedState::ANDROID_DEVICE, "market://search?q=pub:VellamuntGames"},
        {SharedState::iOS_DEVICE, "itms-apps://apps.vellamunt.example/apps/vellamunt-games"},
    };
    for (const Device& d : devices) {
        // The device decides the address, so it is set before the screen opens and the link is
        // pressed.
        SharedState::TYPE_DEVICE = d.type;
        toScreen([&] { game_.show(GameHarness::Screen::Instructions); });
        press("Instructions.moreg");
        // Stops here if no address was opened, since back() on an empty list is undefined.
        ASSERT_FALSE(game_.app().urls().opened().empty());
        EXPECT_EQ(game_.app().urls().opened().back(), d.address);
        EXPECT_EQ(screens(), std::vector<std::string>{"Instructions"});
    }
}

TEST_F(Flow, EveryScreensMoreGamesOpensTheStoreLinkAndTheScreenStays) {
    const std::string link = "market://search?q=pub:VellamuntGames";
    auto ended = [&](const char* result, double level) {
        // result and level are captured by value because they are parameters of the outer lambda
        // and are gone when the returned one runs.
        return [&, result, level] {
            game_.root().playGame(level);
            game_.result() = result;
            game_.show(GameHarness::Screen::Results);
        };
    };
    const std::pair<const char*, std::function<void()>> screensWithIt[] = {
        {"TitleScreen", [&] { game_.show(GameHarness::Screen::Title); }},
        {"Instructions", [&] { game_.show(GameHarness::Screen::Instructions); }},
        {"Select", [&] { game_.show(GameHarness::Screen::Select); }},
        {"SelectLevel", [&] { game_.show(GameHarness::Screen::SelectLevel); }},
        {"Pauza",
         [&] {
             game_.root().playGame(1);
             game_.root().doPause();
         }},
        {"Win", ended("win", 1)},
        {"Lost", ended("lost", 1)},
        {"Congratulations", ended("win", 18)},
    };
    for (const auto& [screen, open] : screensWithIt) {
        SCOPED_TRACE(screen);
        // Winning level 18 shows the congratulations only while the game has not been won, so the
        // flag is put back for each screen.
        game_.done() = false;
        game_.root().selectableLevel = 18;
        toScreen(open);
        // A wrong screen ends the test here, before its name is used to find the button.
        ASSERT_EQ(top(), screen);
        const auto before = screens();
        const size_t opened = game_.app().urls().opened().size();
        press(std::string(screen) + ".moreg");
        // One more than before: a press must open the link once, not twice.
        ASSERT_EQ(game_.app().urls().opened().size(), opened + 1);
        EXPECT_EQ(game_.app().urls().opened().back(), link);
        EXPECT_EQ(screens(), before);
        // The pause and the result screens leave a run behind; the pause is lifted and the level
        // reset so that the next screen does not start from them.
        run([&] {
            SharedState::pauzaOn = false;
            game_.resetLevel();
        });
    }
}

TEST_F(Flow, TheTruckSelectionUnlocksOneTruckAtATime) {
    // The first three fields are the state before the selection opens, the last two the state it
    // must leave.
    struct Case {
        double selectableLevel, selectableCar, currentCar;
        double wantSelectable, wantCurrent;
    };
    // The unlocked truck becomes the current one, and its index is one below the count: {4, 1, 0}
    // goes to 2 trucks and truck 1. {4, 2, 1} has nothing due and stays. {18, 1, 0} also goes only
    // to 2, although level 18 allows all five. {18, 5, 2} is full, so the chosen truck 2 is kept.
    const Case cases[] = {
        {1, 1, 0, 1, 0},  {4, 1, 0, 2, 1},  {4, 2, 1, 2, 1},  {7, 2, 0, 3, 2},
        {18, 1, 0, 2, 1}, {18, 4, 0, 5, 4}, {18, 5, 2, 5, 2},
    };
    for (const Case& c : cases) {
        game_.root().selectableLevel = c.selectableLevel;
        game_.root().selectableCar = c.selectableCar;
        SharedState::currentCar = c.currentCar;
        // Opening the selection is what unlocks; nothing is pressed here.
        toScreen([&] { game_.show(GameHarness::Screen::Select); });
        EXPECT_EQ(game_.root().selectableCar, c.wantSelectable) << c.selectableLevel;
        EXPECT_EQ(SharedState::currentCar, c.wantCurrent) << c.selectableLevel;
    }
}

TEST_F(Flow, NextLevelRaisesTheLevelOrOpensADueTruckFirst) {
    struct Case {
        double level, selectableLevel, selectableCar;
        double wantLevel;
        bool wantSelect;
    };
    // Level 1 goes on to a run of level 2. From level 3 the number rises to 4, but the truck
    // selection opens in place of a run. Level 18 is the last one, so the number stays and level
    // 18 runs again.
    const Case cases[] = {
        {1, 2, 1, 2, false},
        {3, 4, 1, 4, true},  // the first win of level 3 unlocks truck 1 on the way
        {18, 18, 5, 18, false},
    };
    for (const Case& c : cases) {
        game_.root().selectableLevel = c.selectableLevel;
        game_.root().selectableCar = c.selectableCar;
        game_.done() = true;  // level 18 shows the win screen once the game has been won
        run([&] {
            game_.root().playGame(c.level);
            game_.result() = "win";
            game_.show(GameHarness::Screen::Results);
        });
        press("Win.nextLevel");
        EXPECT_EQ(SharedState::currentLevel, c.wantLevel) << c.level;
        EXPECT_EQ(screens().back() == "Select", c.wantSelect) << c.level;
        // Either the selection is open or a run is going, never both.
        EXPECT_EQ(running(), !c.wantSelect) << c.level;
    }
}

TEST_F(Flow, ResetReplaysTheLevelAndPlayAgainGoesHome) {
    for (const char* result : {"lost", "win"}) {
        SCOPED_TRACE(result);
        game_.root().selectableLevel = 2;
        run([&] {
            game_.root().playGame(2);
            game_.result() = result;
            game_.show(GameHarness::Screen::Results);
        });
        // Level 2 is the highest open one here, so winning it opens level 3, while losing leaves
        // 2.
        EXPECT_EQ(game_.root().selectableLevel, std::string(result) == "win" ? 3 : 2);
        press(std::string(std::string(result) == "win" ? "Win" : "Lost") + ".reset");
        EXPECT_TRUE(running());
        EXPECT_EQ(SharedState::currentLevel, 2) << "the same level again, not the unlocked one";
        EXPECT_EQ(screens().back(), "ScreenControl");
        // The old run's sounds must not carry over: the idle engine plays from the start and the
        // accelerating state is off.
        EXPECT_TRUE(game_.idleSndIsPlaying()) << "a new run's engine";
        EXPECT_FALSE(game_.isAcc());
    }

    game_.root().selectableLevel = 18;
    run([&] {
        game_.root().playGame(18);
        game_.result() = "win";
        game_.show(GameHarness::Screen::Results);
    });
    EXPECT_EQ(screens().back(), "Congratulations");
    press("Congratulations.reset");
    EXPECT_EQ(SharedState::currentLevel, 1) << "the congratulations make level 1 current";

    run([&] {
        game_.root().playGame(18);
        // The first congratulations above count as the game being won. Without this, level 18
        // would lead to the ordinary win screen, which has no playAgain.
        game_.done() = false;
        game_.result() = "win";
        game_.show(GameHarness::Screen::Results);
    });
    // Placed right before the press, so that the save seen below belongs to playAgain.
    forgetStore();
    press("Congratulations.playAgain");
    EXPECT_EQ(screens(), std::vector<std::string>{"TitleScreen"});
    EXPECT_TRUE(stored());
}

TEST_F(Flow, TheNoInternetScreenLeadsToTheTrucksAndKeepsTheRaisedLevel) {
    // The panel reports no connection, which is what puts the no-internet screen in front of a
    // level.
    SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container")->isOnline = false;
    game_.root().selectableLevel = 5;
    run([&] {
        // Level 4 still starts without a connection; level 5, which follows it, is the one held
        // back.
        game_.root().playGame(4);
        game_.result() = "win";
        game_.show(GameHarness::Screen::Results);
    });
    // With five levels open and one truck, a truck would be due and the truck selection would open
    // before the connection is looked at.
    game_.root().selectableCar = 2;  // no truck due on the way
    press("Win.nextLevel");
    EXPECT_EQ(screens(), std::vector<std::string>{"NoInternetScreen"});
    // The level was raised before the screen stepped in, and it stays raised, so the player goes
    // on from 5 later.
    EXPECT_EQ(SharedState::currentLevel, 5);
    hush();
    press("NoInternetScreen.playMenuNoInternet");
    EXPECT_EQ(screens(), std::vector<std::string>{"Select"});
    EXPECT_FALSE(clickHeard()) << "the no-internet button plays no click";
}

// The gate changes no music: the track that plays goes on, from the level board's menu track
// and from the results' menu track alike.
TEST_F(Flow, TheNoInternetScreenKeepsTheMusicPlaying) {
    SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container")->isOnline = false;
    game_.root().selectableLevel = 6;
    // The two ways to the no-internet screen: straight from the level board, and through the win
    // screen of a level that still starts.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a level button", [&] { game_.root().playGame(6); }},
        {"the next level",
         [&] {
             game_.root().playGame(4);
             game_.result() = "win";
             game_.show(GameHarness::Screen::Results);
             game_.root().selectableCar = 2;  // no truck due on the way
         }},
    };
    for (const auto& [what, way] : ways) {
        SCOPED_TRACE(what);
        toScreen([&] { game_.show(GameHarness::Screen::SelectLevel); });
        // Lets the track run on a little, so that a restart would show as a jump back to its
        // beginning.
        game_.frames(10);
        run(way);
        // Only the second way stops at the win screen; a level button has arrived already.
        if (top() == "Win") press("Win.nextLevel");
        ASSERT_EQ(top(), "NoInternetScreen");
        ASSERT_TRUE(plays("Menu"));
        // The channel is kept for the comparison below: a track started again would come with
        // another channel, even if the same music were heard.
        auto channel = game_.musicCh();
        const double at = channel->position();
        game_.frames(15);
        EXPECT_TRUE(game_.isMusicMenu());
        EXPECT_EQ(game_.musicCh(), channel) << "the same track plays on, never started again";
        // 15 frames are 500 ms, about 33.3 ms each, so the tolerance of 34 allows for one frame
        // more or less.
        EXPECT_NEAR(channel->position(), at + 500, 34);
    }
}

TEST_F(Flow, AClearingOfTheRootKeepsThePanelAndEndsTheButtonsHooks) {
    toScreen([&] { game_.show(GameHarness::Screen::Instructions); });
    auto instructions = game_.screen(GameHarness::Screen::Instructions);
    // Looked up before the clearing and held, so that its listeners can still be checked once the
    // screen is gone.
    auto play = instructions->getChildByName("playInstr");
    // Shows that the hook was there at first; otherwise its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(play->hasListener(engine::EventType::CLICK, "buttonClick"));
    run([&] { game_.clearScreens(); });
    EXPECT_FALSE(play->hasListener(engine::EventType::CLICK, "buttonClick"));
    // The ad panel sits among the root's children too but is not a screen, so the clearing must
    // pass it by.
    EXPECT_TRUE(SharedState::bigAdContainer->onStage());
}

TEST_F(Flow, NothingButTheSavePointsWritesTheStore) {
    // A truck unlock, the level selection, a level start, the head-up sound button both ways, a
    // lost run, a swipe on the options' switch: none of them saves.
    forgetStore();
    game_.root().selectableLevel = 4;
    toScreen([&] { game_.show(GameHarness::Screen::Select); });  // unlocks truck 1
    toScreen([&] { game_.show(GameHarness::Screen::SelectLevel); });
    run([&] { game_.root().playGame(2); });
    run([&] { game_.processSound(); });
    // The second call turns the sound back to what it was before the first, so both directions are
    // covered.
    run([&] { game_.processSound(); });
    run([&] {
        game_.result() = "lost";
        game_.show(GameHarness::Screen::Results);
    });
    toScreen([&] {
        game_.show(GameHarness::Screen::Title);
        game_.show(GameHarness::Screen::Options);
    });
    run([&] {
        // The offset of -1 is a swipe that turns the sound off.
        engine::GestureEvent swipe(engine::EventType::GESTURE_SWIPE, -1, 0);
        game_.root().onSwipeSound(swipe);
    });
    // Shows that the swipe took effect, so the missing save is not due to a gesture that was
    // ignored.
    EXPECT_FALSE(SharedState::soundOn);
    run([&] {
        game_.root().playGame(1);
        game_.result() = "lost";
        game_.show(GameHarness::Screen::Results);
    });
    // One check is enough for the whole sequence, because the record of saves was last cleared at
    // the top of the test.
    EXPECT_FALSE(stored());
}

}  // namespace
