// What the player sees laid out on screens of every shape the game expects, 5:4 to 20:9: the
// promotion tab and the overlays' buttons stand clear of what can be pressed beneath them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace {

using engine::Container;
using engine::DisplayObject;
using engine::Rect;

// Lays out screens and overlays at several screen shapes and compares rectangles, so that one
// pressable thing never lies under another. For the Layout tests a fixture builds one game per
// shape; a test opens a screen inside the app's run(), then walks the display tree for what can be
// pressed. Bounds are taken with getBounds(nullptr) throughout, which keeps them comparable with
// each other. The last test needs no shape: it opens and closes overlays in one game and follows a
// single dim clip on the tab.
struct Screen {
    int32_t width, height;
};
// Each entry makes one instance of every Layout test. The sizes must differ, since the instance
// names are built from them and GoogleTest refuses duplicate names.
const Screen kScreens[] = {{1280, 1024}, {1024, 768}, {1280, 800}, {1280, 720}, {2400, 1080}};

// The comparisons are strict, so rectangles that only share an edge stand clear: one spanning 0 to
// 10 and one starting at 10 fail on 10 < 10.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// An object counts only if it and every ancestor are visible and it hangs on the stage, so a
// detached tree yields nothing even with its flags set.
bool shown(const DisplayObject& o) {
    for (const DisplayObject* at = &o; at; at = at->parent())
        if (!at->visible) return false;
    return o.onStage();
}

// A snapshot by value: it does not follow the object, so pedals measured before an overlay opens
// keep the place they had then.
struct Pressable {
    std::string name;
    Rect bounds;
};

// Every shown object under `root` that takes a press of its own: the buttons, and the pedals.
void collect(const DisplayObject& o, std::vector<Pressable>& out) {
    // A hidden object ends the walk for its whole subtree, as its children would fail the same
    // test.
    if (!shown(o)) return;
    static const std::vector<std::string> kPedals = {"accPedal", "backPedal", "upPedal",
                                                     "downPedal"};
    bool pedal = std::find(kPedals.begin(), kPedals.end(), o.name) != kPedals.end();
    if (o.buttonMode || pedal) {
        Rect r = o.getBounds(nullptr);
        // The level buttons of the zones out of view stand hidden behind the workshop's frame.
        const double middle = r.x + r.width / 2;
        // The middle decides, with both limits kept: x 100 and width 50 give 125, which counts,
        // while x 600 and width 40 give 620, which is dropped. The test applies to any pressable
        // whose name starts with "level".
        bool hidden = o.name.rfind("level", 0) == 0 && (middle < 125 || middle > 575);
        if (!hidden) out.push_back({o.name, r});
        // Nothing inside a pressable is walked, so a clip nested in a button is not reported as a
        // second one.
        return;
    }
    if (auto* c = dynamic_cast<const Container*>(&o))
        for (auto& child : c->children()) collect(*child, out);
}

class Layout : public ::testing::TestWithParam<Screen> {
protected:
    // config() is static because it runs before game_ exists; GoogleTest has already set the
    // parameter by then.
    Layout() : game_(config()) {}
    static GameHarness::Config config() {
        GameHarness::Config c;
        c.screenWidth = GetParam().width;
        c.screenHeight = GetParam().height;
        return c;
    }
    // The old screen is cleared in the same run() as the opener, so its buttons cannot be
    // collected together with those of the new one.
    void show(const std::function<void()>& opener) {
        game_.app().run([&] {
            game_.clearScreens();
            opener();
        });
        game_.frames(2);
    }
    std::vector<Pressable> pressables() {
        std::vector<Pressable> out;
        collect(game_.rootClip(), out);
        return out;
    }
    // Dereferences without a check, so the container must already exist: the tests call this after
    // toTitle().
    BigAdContainerHolder_133& panel() {
        return *SharedState::bigAdContainer->child<BigAdContainerHolder_133>("container");
    }
    std::string screenName() {
        return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    }

    GameHarness game_;
};

TEST_P(Layout, ThePromotionTabCoversNoButton) {
    game_.toTitle();
    game_.app().run([&] { panel().initContainer(); });  // parked closed, as a feed leaves it
    // Measured once, before any screen is opened; the same rectangle is then held against all the
    // screens below.
    const Rect tab = panel().getChildByName("openBtn")->getBounds(nullptr);
    // The openers only run in the loop below. Those that depend on a chosen truck or level set
    // that state before they show their screen.
    const std::pair<const char*, std::function<void()>> screens[] = {
        {"title", [&] { game_.show(GameHarness::Screen::Title); }},
        {"instructions", [&] { game_.show(GameHarness::Screen::Instructions); }},
        {"garage, second truck",
         [&] {
             game_.root().selectableCar = 2;
             SharedState::currentCar = 1;
             game_.show(GameHarness::Screen::Select);
         }},
        {"level board, second zone",
         [&] {
             game_.root().selectableLevel = 7;
             SharedState::currentLevel = 7;
             game_.show(GameHarness::Screen::SelectLevel);
         }},
        {"a level", [&] { game_.root().playGame(1); }},
    };
    for (const auto& [what, opener] : screens) {
        show(opener);
        for (const Pressable& p : pressables())
            EXPECT_FALSE(overlaps(tab, p.bounds))
                << screenName() << " " << what << ": the tab covers " << p.name;
    }
}

TEST_P(Layout, TheOpenPanelsHeaderAndPictureStandWholeOnTheScreen) {
    game_.toTitle();
    game_.app().run([&] { panel().initContainer(); });
    // Opened by a press on the tab rather than by a call, so the button itself has to work.
    ASSERT_TRUE(game_.click("mobileBigAd.container.openBtn"));
    game_.frames(15);  // the slide takes 0.3 s
    // An assertion, because bounds measured in the middle of the slide would say nothing about the
    // open panel.
    ASSERT_EQ(panel().x, 0);
    auto& stage = game_.app().stage();
    // The screen's corners are converted to stage coordinates, the space in which the parts'
    // bounds are compared below.
    const engine::Point topLeft = stage.screenToStage({0, 0});
    const engine::Point bottomRight =
        stage.screenToStage({double(GetParam().width), double(GetParam().height)});
    for (const char* part : {"container.header", "container.title", "container.frame"}) {
        auto* p = engine::findByPath(panel(), part);
        ASSERT_TRUE(p) << part;
        Rect r = p->getBounds(nullptr);
        EXPECT_GE(r.x, topLeft.x) << screenName() << " " << part;
        EXPECT_LE(r.right(), bottomRight.x) << screenName() << " " << part;
        EXPECT_GE(r.y, topLeft.y) << screenName() << " " << part;
    }
    // The panel's left border stands at the screen's left edge.
    auto* edge = engine::findByPath(panel(), "bg.leftEdge");
    ASSERT_TRUE(edge);
    Rect r = edge->getBounds(nullptr);
    EXPECT_NEAR(r.x, topLeft.x, 1) << screenName();
}

// The results and the pause lie over a stopped or paused run, whose pedals stay drawn beneath:
// a button over one would look like part of it. Screens from 4:3 to 20:9.
TEST_P(Layout, TheOverlaysButtonsStandClearOfThePedals) {
    // Multiplying avoids a division: 1280x1024 gives 3840 < 4096 and is skipped, 1024x768 gives
    // 3072 on both sides and runs.
    if (GetParam().width * 3 < GetParam().height * 4) GTEST_SKIP() << "narrower than 4:3";
    game_.toTitle();
    // Three entries open the same results screen; the result and level set in the loop decide
    // which of its clips appears.
    const std::pair<const char*, std::function<void()>> overlays[] = {
        {"Pauza", [&] { game_.root().doPause(); }},
        {"Win", [&] { game_.show(GameHarness::Screen::Results); }},
        {"Lost", [&] { game_.show(GameHarness::Screen::Results); }},
        {"Congratulations", [&] { game_.show(GameHarness::Screen::Results); }},
    };
    for (const auto& [symbol, opener] : overlays) {
        show([&] { game_.root().playGame(1); });
        std::vector<Pressable> pedals;
        for (const Pressable& p : pressables())
            if (p.name.find("Pedal") != std::string::npos) pedals.push_back(p);
        // Without this check a missing pedal would let the comparison below pass with less to
        // compare.
        ASSERT_EQ(pedals.size(), 4u);
        // The copy into a std::string matters: symbol is a plain character pointer, and == on it
        // would compare addresses, not text.
        game_.app().run([&, symbol = std::string(symbol)] {
            game_.result() = symbol == "Lost" ? "lost" : "win";
            // A win on level 18 brings up "Congratulations", a win on level 1 brings up "Win".
            SharedState::currentLevel = symbol == "Congratulations" ? 18 : 1;
            game_.done() = false;
            opener();
        });
        auto overlay = game_.rootClip().getChildByName(symbol);
        ASSERT_TRUE(overlay) << symbol;
        std::vector<Pressable> buttons;
        // Starts at the overlay, not at the root, so the pedals beneath are not counted among its
        // buttons.
        collect(*overlay, buttons);
        ASSERT_FALSE(buttons.empty());
        for (const Pressable& b : buttons)
            for (const Pressable& p : pedals)
                EXPECT_FALSE(overlaps(b.bounds, p.bounds))
                    << screenName() << " " << symbol << "." << b.name << " over " << p.name;
        // No resume button was pressed, so the pause flag is cleared by hand before the next
        // overlay gets a new run.
        game_.app().run([&] {
            SharedState::pauzaOn = false;
            game_.resetLevel();
        });
    }
}

// The tab stands above every screen: under an overlay's backdrop it dims itself, and comes back
// bright with the screen when the overlay goes, whichever way it goes.
TEST(TabLook, TheTabDimsWithTheScreenUnderEveryOverlay) {
    GameHarness game;
    game.toTitle();
    GameHarness& main = game;
    // Looked up once and used for all the cases, so the tab has to live through every screen
    // change.
    auto* dim = game.find("mobileBigAd.container.openBtn.dim");
    ASSERT_TRUE(dim);
    struct Case {
        const char* what;
        std::function<void()> open, close;
    };
    // Called from inside an opener, which the loop already runs within run().
    auto level = [&] {
        main.clearScreens();
        main.root().playGame(1);
    };
    const Case cases[] = {
        {"options", [&] { main.show(GameHarness::Screen::Options); },
         [&] { game.click("root.Options.backOptions"); }},
        {"exit popup", [&] { game.app().input().keyDown(engine::Keys::BACK); },
         [&] { game.click("root.ExitPopup.noBtn"); }},
        {"pause",
         [&] {
             level();
             main.root().doPause();
         },
         [&] { game.click("root.Pauza.resume"); }},
        {"results",
         [&] {
             level();
             main.result() = "lost";
             main.show(GameHarness::Screen::Results);
         },
         [&] { game.click("root.Lost.restart"); }},
    };
    // The cases share one game and run in order. The check before each opener shows that the
    // previous one left the tab bright, so the change to visible comes from this overlay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(dim->visible);
        game.app().run(c.open);
        EXPECT_TRUE(dim->visible);
        game.app().run(c.close);
        EXPECT_FALSE(dim->visible);
    }
}

// The generated names, such as 1280x720, can be used in a test filter to run a single shape.
INSTANTIATE_TEST_SUITE_P(Shapes, Layout, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                             return std::to_string(i.param.width) + "x" +
                                    std::to_string(i.param.height);
                         });

}  // namespace
