// The selection screens as the game makes them: from the real art, under the real root.
#include <gtest/gtest.h>

#include "code/Bike.h"
#include "engine/input/InputSystem.h"
#include "harness/GameHarness.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "screens/MenuScreen.h"
#include "screens/Select.h"
#include "screens/SelectLevel.h"
#include "screens/levelBtn_30.h"

namespace {

// Builds the selection and menu screens in a full game and checks that they find the parts they
// need, page and launch the right truck, and drop their listeners on leaving the stage. The
// fixture gives each test a new game already at the title, and its tests set the root's unlock
// counts and SharedState's current picks before opening a screen. The table-driven test at the end
// makes its own game and sends one screen after another through open, check and remove.
class RealArt : public ::testing::Test {
protected:
    void SetUp() override { game_.toTitle(); }
    // Clears before showing, within one run of the app, so the new screen replaces the old one
    // instead of joining it.
    void toScreen(GameHarness::Screen screen) {
        game_.app().run([&] {
            game_.clearScreens();
            game_.show(screen);
        });
    }
    GameHarness game_;
};

TEST_F(RealArt, BothScreensFindEveryPartTheyUse) {
    // 18 selectable levels at six slots a zone fill zones 1 to 3 and leave zone 4 locked, which is
    // what the frame checks below count on.
    game_.root().selectableCar = 5;
    game_.root().selectableLevel = 18;
    SharedState::currentLevel = 1;
    SharedState::currentCar = 0;
    // Capturing starts before either screen is made and ends after both, so a "has no" message
    // from either one fails the test; other output is tolerated.
    testing::internal::CaptureStderr();
    toScreen(GameHarness::Screen::Select);
    // This pointer keeps the Select alive once the next toScreen clears it off the root, so its
    // parts can still be inspected below.
    auto select = std::dynamic_pointer_cast<Select>(game_.screen(GameHarness::Screen::Select));
    toScreen(GameHarness::Screen::SelectLevel);
    auto levels =
        std::dynamic_pointer_cast<SelectLevel>(game_.screen(GameHarness::Screen::SelectLevel));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("has no"), std::string::npos);
    // A failed cast above stays null through the static_cast, and the ASSERT stops the test before
    // anything is read through it.
    for (Carousel* c :
         {static_cast<Carousel*>(select.get()), static_cast<Carousel*>(levels.get())}) {
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->container && c->prevBtn && c->nextBtn);
        for (auto& g : c->gears) EXPECT_TRUE(g);
        for (auto& a : c->anims) EXPECT_TRUE(a);
    }
    ASSERT_EQ(select->pages.size(), 5u);
    EXPECT_TRUE(select->lacat && select->lacat->getChildByName("level"));
    for (int32_t zone = 1; zone <= 4; ++zone)
        for (int32_t slot = 1; slot <= 6; ++slot) {
            auto b = levels->levelButton(zone, slot);
            ASSERT_TRUE(b) << zone << "/" << slot;
            // Zone 3 slot 6 is the 18th button and must stand on frame 2; zone 4 slot 1, the 19th,
            // on frame 1. Only the unlocked ones must also have their nr.
            EXPECT_EQ(b->currentFrame(), zone < 4 ? 2 : 1);
            if (zone < 4) {
                EXPECT_TRUE(b->nr) << zone << "/" << slot;
            }
        }
    for (const char* name : {"playSelect", "backSelect", "moreg", "facebook_btn"})
        EXPECT_TRUE(select->getChildByName(name)) << name;
    for (const char* name : {"playSelectLvl", "backSelectLvl", "moreg", "facebook_btn"})
        EXPECT_TRUE(levels->getChildByName(name)) << name;
}

TEST_F(RealArt, PagingOntoLockedTrucksStillDrivesTheLastUnlockedOne) {
    game_.firstTimePlay() = 0;
    game_.root().selectableCar = 1;
    game_.root().selectableLevel = 1;
    SharedState::currentCar = 0;
    SharedState::currentLevel = 1;
    toScreen(GameHarness::Screen::Select);
    auto& app = game_.app();
    // Each swipe gets 46 frames before the next, so the four count as separate steps, from car 0
    // to car 4.
    for (int32_t i = 0; i < 4; ++i) {
        app.run([&] { app.input().swipe(-1); });
        game_.frames(46);
    }
    auto select = std::dynamic_pointer_cast<Select>(game_.screen(GameHarness::Screen::Select));
    ASSERT_TRUE(select);
    // Cars count from 0, so 4 is the last of the five pages. With one selectable car it is locked,
    // and lacat shows.
    EXPECT_EQ(select->visibleCar, 4);
    EXPECT_TRUE(select->lacat->visible);
    ASSERT_TRUE(game_.click("root.Select.playSelect"));
    ASSERT_TRUE(game_.click("root.SelectLevel.playSelectLvl"));
    ASSERT_TRUE(game_.run()->masina);
    // The page on view was 4, yet the run gets type 0 and currentCar has not moved: paging alone
    // does not choose a locked truck.
    EXPECT_EQ(game_.run()->masina->type, 0);
    EXPECT_EQ(SharedState::currentCar, 0);
}

}  // namespace

namespace {

// Every menu screen is made from its symbol as a screen class of its own, which finds every
// button it hooks in the real art, sends them to the root, and lets go of them when it leaves
// the stage.
TEST(MenuScreens, EachHooksItsOwnButtonsUntilItLeaves) {
    GameHarness game;
    game.toTitle();
    struct Case {
        const char* symbol;
        // A button may appear twice under different keys, as instructionsSound does for its click
        // and its swipe.
        std::vector<std::pair<std::string, std::string>> hooks;  // button, listener key
    };
    const std::vector<Case> cases = {
        {"TitleScreen",
         {{"options", "buttonClick"}, {"playTitle", "buttonClick"}, {"moreg", "buttonClick"}}},
        {"Instructions",
         {{"backInstr", "buttonClick"}, {"playInstr", "buttonClick"}, {"moreg", "buttonClick"}}},
        {"Options",
         {{"instructionsSound", "buttonClick"},
          {"instructionsSound", "onSwipeSound"},
          {"backOptions", "buttonClick"},
          {"instructionsBtn", "buttonClick"}}},
        {"Win", {{"nextLevel", "buttonClick"}, {"moreg", "buttonClick"}, {"reset", "buttonClick"}}},
        {"Congratulations",
         {{"playAgain", "buttonClick"}, {"moreg", "buttonClick"}, {"reset", "buttonClick"}}},
        {"Lost", {{"restart", "buttonClick"}, {"moreg", "buttonClick"}, {"reset", "buttonClick"}}},
        {"NoInternetScreen", {{"playMenuNoInternet", "buttonClickNoInternet"}}},
        {"Pauza",
         {{"resume", "doPause"},
          {"menub", "buttonClick"},
          {"resetb", "buttonClick"},
          {"moreg", "buttonClick"}}},
        {"ExitPopup", {{"yesBtn", "buttonClick"}, {"noBtn", "buttonClick"}}},
        {"Select",
         {{"backSelect", "buttonClick"}, {"playSelect", "buttonClick"}, {"moreg", "buttonClick"}}},
        {"SelectLevel",
         {{"backSelectLvl", "buttonClick"},
          {"playSelectLvl", "buttonClick"},
          {"moreg", "buttonClick"}}},
    };
    for (const Case& c : cases) {
        // Captured afresh for each screen, so a message is blamed on the right symbol. Here any
        // output at all fails.
        testing::internal::CaptureStderr();
        std::shared_ptr<engine::MovieClip> screen;
        game.app().run([&] { screen = game.open(c.symbol); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.symbol;
        ASSERT_TRUE(std::dynamic_pointer_cast<MenuScreen>(screen)) << c.symbol;
        // False for a missing button as well as for a missing listener. The check after removal
        // still means something because the first loop has already found each button listening.
        auto listens = [&](const std::string& button, const std::string& key) {
            auto b = screen->getChildByName(button);
            // The event type follows from the key: onSwipeSound is looked up under the swipe
            // gesture, every other key, doPause included, under a click.
            const std::string type =
                key == "onSwipeSound" ? engine::EventType::GESTURE_SWIPE : engine::EventType::CLICK;
            return b && b->hasListener(type, key);
        };
        for (const auto& [button, key] : c.hooks)
            EXPECT_TRUE(listens(button, key)) << c.symbol << "." << button;
        // The local pointer still holds the screen after this, so its buttons can be asked again.
        game.app().run([&] { game.rootClip().removeChild(screen.get()); });
        for (const auto& [button, key] : c.hooks)
            EXPECT_FALSE(listens(button, key)) << c.symbol << "." << button << " after it left";
    }
}

}  // namespace
