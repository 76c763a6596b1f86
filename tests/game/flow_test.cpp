// The screens of the menus and the one click handler of their buttons, clicked for real.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "code/Main.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "promo/BigAdContainerHolder_133.h"
#include "support/GameScreens.h"

namespace {

class Flow : public GameScreens {
protected:
    bool clickHeard() { return plays("ButtonS"); }
    std::string storeText() {
        std::ifstream in(game_.storeDir() / "VellamuntProgress.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool running() { return main().hasListener(engine::EventType::ENTER_FRAME, "Update"); }
    void toScreen(const std::function<void()>& opener) {
        run([&] {
            main().removeAllChilds(main());
            opener();
        });
    }
};

// Every button's row of the click table, from the screen it sits on to what follows.
struct Row {
    const char* what;
    std::function<void(Main&)> before;  // state and screen the click starts from
    const char* button;
    std::vector<std::string> after;  // the root's children after it
    bool saves;
};

TEST_F(Flow, EveryButtonLeadsWhereItsRowSays) {
    const auto title = [](Main& m) { m.removeAllChilds(m), m.showTitle(false); };
    const Row rows[] = {
        {"play on a first start",
         [&](Main& m) { title(m); },
         "TitleScreen.playTitle",
         {"Instructions"},
         false},
        {"play once a run has started",
         [&](Main& m) {
             m.firstTimePlay = 0;
             title(m);
         },
         "TitleScreen.playTitle",
         {"Select"},
         false},
        {"options lie over the title",
         [&](Main& m) { title(m); },
         "TitleScreen.options",
         {"TitleScreen", "Options"},
         false},
        {"back from the options takes them alone",
         [&](Main& m) {
             title(m);
             m.showOptions();
         },
         "Options.backOptions",
         {"TitleScreen"},
         false},
        {"instructions from the options",
         [&](Main& m) {
             title(m);
             m.showOptions();
         },
         "Options.instructionsBtn",
         {"Instructions"},
         false},
        {"the sound switch saves",
         [&](Main& m) {
             title(m);
             m.showOptions();
         },
         "Options.instructionsSound",
         {"TitleScreen", "Options"},
         true},
        {"play from the instructions",
         [](Main& m) { m.showInstructions(); },
         "Instructions.playInstr",
         {"Select"},
         false},
        {"back from the instructions saves",
         [](Main& m) { m.showInstructions(); },
         "Instructions.backInstr",
         {"TitleScreen"},
         true},
        {"play from the truck selection saves",
         [](Main& m) { m.showSelect(); },
         "Select.playSelect",
         {"SelectLevel"},
         true},
        {"back from the trucks on a first start",
         [](Main& m) { m.showSelect(); },
         "Select.backSelect",
         {"Instructions"},
         false},
        {"back from the trucks later",
         [](Main& m) {
             m.firstTimePlay = 0;
             m.showSelect();
         },
         "Select.backSelect",
         {"TitleScreen"},
         false},
        {"back from the levels",
         [](Main& m) { m.selectLevel(); },
         "SelectLevel.backSelectLvl",
         {"Select"},
         false},
        {"lost: restart opens the trucks",
         [](Main& m) {
             m.playGame(1);
             m.result = "lost";
             m.showResults();
         },
         "Lost.restart",
         {"Select"},
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        main().firstTimePlay = 1;
        toScreen([&] { r.before(main()); });
        forgetStore();
        press(r.button);
        EXPECT_EQ(screens(), r.after);
        EXPECT_EQ(stored(), r.saves) << "saved";
    }
}

TEST_F(Flow, PlayOnTheLevelSelectionStartsTheCurrentLevel) {
    main().selectableLevel = 3;
    Main::currentLevel = 3;
    toScreen([&] { main().selectLevel(); });
    press("SelectLevel.playSelectLvl");
    EXPECT_TRUE(running());
    EXPECT_EQ(Main::currentLevel, 3);
    EXPECT_EQ(main().firstTimePlay, 0);
}

TEST_F(Flow, WithoutFocusTheButtonsDoNothingNotEvenClick) {
    toScreen([&] { main().showTitle(false); });
    main().stageFocus = false;
    hush();
    press("TitleScreen.playTitle");
    EXPECT_EQ(screens(), std::vector<std::string>{"TitleScreen"});
    EXPECT_FALSE(clickHeard());
    main().stageFocus = true;
    press("TitleScreen.playTitle");
    EXPECT_EQ(screens(), std::vector<std::string>{"Instructions"});
    EXPECT_TRUE(clickHeard());
}

TEST_F(Flow, TheClickSoundFollowsTheSoundSetting) {
    toScreen([&] { main().showInstructions(); });
    Main::soundOn = false;
    hush();
    press("Instructions.playInstr");
    EXPECT_FALSE(clickHeard());
    // Turning sound on from the switch: only the switch's own click is heard.
    toScreen([&] {
        main().showTitle(false);
        main().showOptions();
    });
    press("Options.instructionsSound");
    EXPECT_TRUE(Main::soundOn);
    EXPECT_TRUE(clickHeard());
    auto toggle = main().optionsScreen->child<engine::MovieClip>("instructionsSound");
    EXPECT_EQ(toggle->currentFrame(), 1);
    press("Options.instructionsSound");
    EXPECT_FALSE(Main::soundOn);
    EXPECT_EQ(toggle->currentFrame(), 2);
}

TEST_F(Flow, TheStoreLinkFollowsTheDeviceAndLeavesTheScreen) {
    struct Device {
        const std::string& type;
        const char* address;
    };
    const Device devices[] = {
        {Main::ANDROID_DEVICE, "market://search?q=pub:VellamuntGames"},
        {Main::iOS_DEVICE, "itms-apps://apps.vellamunt.example/apps/vellamunt-games"},
    };
    for (const Device& d : devices) {
        Main::TYPE_DEVICE = d.type;
        toScreen([&] { main().showInstructions(); });
        press("Instructions.moreg");
        ASSERT_FALSE(game_.app().urls().opened().empty());
        EXPECT_EQ(game_.app().urls().opened().back(), d.address);
        EXPECT_EQ(screens(), std::vector<std::string>{"Instructions"});
    }
}

TEST_F(Flow, EveryScreensMoreGamesOpensTheStoreLinkAndTheScreenStays) {
    const std::string link = "market://search?q=pub:VellamuntGames";
    auto ended = [&](const char* result, double level) {
        return [&, result, level] {
            main().playGame(level);
            main().result = result;
            main().showResults();
        };
    };
    const std::pair<const char*, std::function<void()>> screensWithIt[] = {
        {"TitleScreen", [&] { main().showTitle(false); }},
        {"Instructions", [&] { main().showInstructions(); }},
        {"Select", [&] { main().showSelect(); }},
        {"SelectLevel", [&] { main().selectLevel(); }},
        {"Pauza",
         [&] {
             main().playGame(1);
             main().doPause();
         }},
        {"Win", ended("win", 1)},
        {"Lost", ended("lost", 1)},
        {"Congratulations", ended("win", 18)},
    };
    for (const auto& [screen, open] : screensWithIt) {
        SCOPED_TRACE(screen);
        main().done = false;
        main().selectableLevel = 18;
        toScreen(open);
        ASSERT_EQ(top(), screen);
        const auto before = screens();
        const size_t opened = game_.app().urls().opened().size();
        press(std::string(screen) + ".moreg");
        ASSERT_EQ(game_.app().urls().opened().size(), opened + 1);
        EXPECT_EQ(game_.app().urls().opened().back(), link);
        EXPECT_EQ(screens(), before);
        run([&] {
            Main::pauzaOn = false;
            main().resetLevel();
        });
    }
}

TEST_F(Flow, TheTruckSelectionUnlocksOneTruckAtATime) {
    struct Case {
        double selectableLevel, selectableCar, currentCar;
        double wantSelectable, wantCurrent;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 0},  {4, 1, 0, 2, 1},  {4, 2, 1, 2, 1},  {7, 2, 0, 3, 2},
        {18, 1, 0, 2, 1}, {18, 4, 0, 5, 4}, {18, 5, 2, 5, 2},
    };
    for (const Case& c : cases) {
        main().selectableLevel = c.selectableLevel;
        main().selectableCar = c.selectableCar;
        Main::currentCar = c.currentCar;
        toScreen([&] { main().showSelect(); });
        EXPECT_EQ(main().selectableCar, c.wantSelectable) << c.selectableLevel;
        EXPECT_EQ(Main::currentCar, c.wantCurrent) << c.selectableLevel;
    }
}

TEST_F(Flow, NextLevelRaisesTheLevelOrOpensADueTruckFirst) {
    struct Case {
        double level, selectableLevel, selectableCar;
        double wantLevel;
        bool wantSelect;
    };
    const Case cases[] = {
        {1, 2, 1, 2, false},
        {3, 4, 1, 4, true},  // the first win of level 3 unlocks truck 1 on the way
        {18, 18, 5, 18, false},
    };
    for (const Case& c : cases) {
        main().selectableLevel = c.selectableLevel;
        main().selectableCar = c.selectableCar;
        main().done = true;  // level 18 shows the win screen once the game has been won
        run([&] {
            main().playGame(c.level);
            main().result = "win";
            main().showResults();
        });
        press("Win.nextLevel");
        EXPECT_EQ(Main::currentLevel, c.wantLevel) << c.level;
        EXPECT_EQ(screens().back() == "Select", c.wantSelect) << c.level;
        EXPECT_EQ(running(), !c.wantSelect) << c.level;
    }
}

TEST_F(Flow, ResetReplaysTheLevelAndPlayAgainGoesHome) {
    for (const char* result : {"lost", "win"}) {
        SCOPED_TRACE(result);
        main().selectableLevel = 2;
        run([&] {
            main().playGame(2);
            main().result = result;
            main().showResults();
        });
        EXPECT_EQ(main().selectableLevel, std::string(result) == "win" ? 3 : 2);
        press(std::string(std::string(result) == "win" ? "Win" : "Lost") + ".reset");
        EXPECT_TRUE(running());
        EXPECT_EQ(Main::currentLevel, 2) << "the same level again, not the unlocked one";
        EXPECT_EQ(screens().back(), "ScreenControl");
        EXPECT_TRUE(main().idleSndIsPlaying) << "a new run's engine";
        EXPECT_FALSE(main().isAcc);
    }

    main().selectableLevel = 18;
    run([&] {
        main().playGame(18);
        main().result = "win";
        main().showResults();
    });
    EXPECT_EQ(screens().back(), "Congratulations");
    press("Congratulations.reset");
    EXPECT_EQ(Main::currentLevel, 1) << "the congratulations make level 1 current";

    run([&] {
        main().playGame(18);
        main().done = false;
        main().result = "win";
        main().showResults();
    });
    forgetStore();
    press("Congratulations.playAgain");
    EXPECT_EQ(screens(), std::vector<std::string>{"TitleScreen"});
    EXPECT_TRUE(stored());
}

TEST_F(Flow, TheNoInternetScreenLeadsToTheTrucksAndKeepsTheRaisedLevel) {
    Main::bigAdContainer->child<BigAdContainerHolder_133>("container")->isOnline = false;
    main().selectableLevel = 5;
    run([&] {
        main().playGame(4);
        main().result = "win";
        main().showResults();
    });
    main().selectableCar = 2;  // no truck due on the way
    press("Win.nextLevel");
    EXPECT_EQ(screens(), std::vector<std::string>{"NoInternetScreen"});
    EXPECT_EQ(Main::currentLevel, 5);
    hush();
    press("NoInternetScreen.playMenuNoInternet");
    EXPECT_EQ(screens(), std::vector<std::string>{"Select"});
    EXPECT_FALSE(clickHeard()) << "the no-internet button plays no click";
}

// The gate changes no music: the track that plays goes on, from the level board's menu track
// and from the results' menu track alike.
TEST_F(Flow, TheNoInternetScreenKeepsTheMusicPlaying) {
    Main::bigAdContainer->child<BigAdContainerHolder_133>("container")->isOnline = false;
    main().selectableLevel = 6;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a level button", [&] { main().playGame(6); }},
        {"the next level",
         [&] {
             main().playGame(4);
             main().result = "win";
             main().showResults();
             main().selectableCar = 2;  // no truck due on the way
         }},
    };
    for (const auto& [what, way] : ways) {
        SCOPED_TRACE(what);
        toScreen([&] { main().selectLevel(); });
        game_.frames(10);
        run(way);
        if (top() == "Win") press("Win.nextLevel");
        ASSERT_EQ(top(), "NoInternetScreen");
        ASSERT_TRUE(plays("Menu"));
        auto channel = main().musicCh;
        const double at = channel->position();
        game_.frames(15);
        EXPECT_TRUE(main().isMusicMenu);
        EXPECT_EQ(main().musicCh, channel) << "the same track plays on, never started again";
        EXPECT_NEAR(channel->position(), at + 500, 34);
    }
}

TEST_F(Flow, AClearingOfTheRootKeepsThePanelAndEndsTheButtonsHooks) {
    toScreen([&] { main().showInstructions(); });
    auto instructions = main().instructionScreen;
    auto play = instructions->getChildByName("playInstr");
    ASSERT_TRUE(play->hasListener(engine::EventType::CLICK, "buttonClick"));
    run([&] { main().removeAllChilds(main()); });
    EXPECT_FALSE(play->hasListener(engine::EventType::CLICK, "buttonClick"));
    EXPECT_TRUE(Main::bigAdContainer->onStage());
}

TEST_F(Flow, NothingButTheSavePointsWritesTheStore) {
    // A truck unlock, the level selection, a level start, the head-up sound button both ways, a
    // lost run, a swipe on the options' switch: none of them saves.
    forgetStore();
    main().selectableLevel = 4;
    toScreen([&] { main().showSelect(); });  // unlocks truck 1
    toScreen([&] { main().selectLevel(); });
    run([&] { main().playGame(2); });
    run([&] { main().processSound(); });
    run([&] { main().processSound(); });
    run([&] {
        main().result = "lost";
        main().showResults();
    });
    toScreen([&] {
        main().showTitle(false);
        main().showOptions();
    });
    run([&] {
        engine::GestureEvent swipe(engine::EventType::GESTURE_SWIPE, -1, 0);
        main().onSwipeSound(swipe);
    });
    EXPECT_FALSE(Main::soundOn);
    run([&] {
        main().playGame(1);
        main().result = "lost";
        main().showResults();
    });
    EXPECT_FALSE(stored());
}

}  // namespace
