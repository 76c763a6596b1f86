// The level selection: how it opens its buttons, and what a press on one does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/display/TextField.h"
#include "engine/sound/SoundChannel.h"
#include "engine/time/Timer.h"
#include "screens/ScreensFixture.h"

namespace {

// Holds the expectations that the level tests share. Tests open a screen with a current and a
// highest unlocked level, then compare all 24 buttons through expectButtons, which finds each by
// its level number through button.
class SelectLevelTest : public ScreensFixture {
protected:
    static Sounds clickOnly() { return {{"ButtonS@1", 1}}; }
    static std::shared_ptr<levelBtn_30> button(const SelectLevel& s, int32_t level) {
        // The division rounds up to the zone, and the next line takes off the levels of the zones
        // before it. Level 6 gives 11 / 6 = 1 and slot 6; level 7 gives 12 / 6 = 2 and slot 1.
        int32_t zone = (level + 5) / 6;
        return s.levelButton(zone, level - 6 * (zone - 1));
    }
    // Every button of zones 1 to 4 is open up to `open` and locked after it.
    static void expectButtons(const SelectLevel& s, int32_t open, int32_t current) {
        for (int32_t level = 1; level <= 24; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            auto b = button(s, level);
            ASSERT_TRUE(b);
            bool isOpen = level <= open;
            EXPECT_EQ(b->currentFrame(), isOpen ? 2 : 1);
            // A locked button carries 0 rather than its own level, and it has no click listener,
            // so a press on it has nothing to start.
            EXPECT_EQ(b->levelNr, isOpen ? level : 0);
            EXPECT_EQ(b->hasListener(engine::EventType::CLICK, "buttonClicked"), isOpen);
            if (!isOpen) continue;
            EXPECT_TRUE(b->buttonMode);
            ASSERT_TRUE(b->nr);
            EXPECT_EQ(b->nr->text(), std::to_string(level));
            EXPECT_FALSE(b->nr->mouseEnabled);
            // Only the current level's number is dark, the others are white. A caller that passes
            // 0 as current expects white on every open button, since levels count from 1.
            EXPECT_EQ(b->nr->format.color, level == current ? 0x3A4853u : 0xFFFFFFu);
        }
    }
};

TEST_F(SelectLevelTest, OpensOnTheCurrentLevelsZoneWithTheUnlockedLevelsOpen) {
    struct Case {
        double current, selectable;
        int32_t zone;
        double x, gears;  // the gears' angle before the read-back
        bool prev, next;
    };
    // Each zone moves the container by -600 and the gears by 253, so zone 3 expects -1200 and 506.
    // Levels 6 and 7, and 12 and 13, stand on either side of a zone border.
    const Case cases[] = {
        {7, 9, 2, -600, 253, true, true},    {1, 1, 1, 0, 0, false, true},
        {18, 18, 3, -1200, 506, true, true}, {13, 15, 3, -1200, 506, true, true},
        {6, 6, 1, 0, 0, false, true},        {12, 14, 2, -600, 253, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.current) + " of " + std::to_string(c.selectable));
        // Starts from the other input mode, so that finding Gesture further down shows that
        // opening the screen switched it.
        app_->input().setMode(engine::InputMode::TouchPoint);
        auto s = openLevels(c.current, c.selectable);
        EXPECT_EQ(s->currentZone, c.zone);
        EXPECT_EQ(s->totalZone, 4);
        EXPECT_TRUE(s->canClick);
        EXPECT_NEAR(s->container->x, c.x, 1e-9);
        for (auto& g : s->gears) expectAngle(g->rotation(), c.gears, g->name);
        EXPECT_EQ(s->prevBtn->visible, c.prev);
        EXPECT_EQ(s->nextBtn->visible, c.next);
        EXPECT_EQ(app_->input().mode(), engine::InputMode::Gesture);
        expectButtons(*s, int32_t(c.selectable), int32_t(c.current));
        close();
    }
    // 253 reads back as -107.
    auto s = openLevels(7, 9);
    // Rotation is read back within half a turn either way: 253 - 360 = -107.
    EXPECT_NEAR(s->gears[0]->rotation(), -107, 1e-9);
}

TEST_F(SelectLevelTest, AllLevelsOpenStillLeaveZoneFourLockedAndReachable) {
    auto s = openLevels(18, 18);
    int64_t t0 = now();
    // Level 18 opens the screen on zone 3, so one step reaches zone 4, the last one: the container
    // stands at 3 * -600 = -1800 and the next button goes away.
    press(*s->nextBtn);
    at(t0 + 1500);
    EXPECT_EQ(s->currentZone, 4);
    EXPECT_FALSE(s->nextBtn->visible);
    EXPECT_NEAR(s->container->x, -1800, 1e-9);
    expectButtons(*s, 18, 18);
}

TEST_F(SelectLevelTest, AnOpenButtonStartsItsLevelAtOnceALockedOneDoesNothing) {
    struct Case {
        const char* what;
        double current, selectable;
        int32_t level;  // pressed, in the zone in view
        bool onNumber, duringStep, soundOn;
        bool starts;
    };
    // With 9 levels unlocked, 10 is the first locked one in zone 2. The last case opens on zone 1
    // and presses level 2 while the view is already moving on to zone 2.
    const Case cases[] = {
        {"open button", 7, 9, 8, false, false, true, true},
        {"on its number", 7, 9, 9, true, false, true, true},
        {"the current level", 7, 9, 7, false, false, true, true},
        {"sound off", 7, 9, 8, false, false, false, true},
        {"locked button", 7, 9, 10, false, false, true, false},
        {"during a step", 1, 18, 2, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedState::soundOn = c.soundOn;
        // The root outlives each case and keeps its list of started levels, so the list is emptied
        // to show this case's press alone.
        root_->played.clear();
        auto s = openLevels(c.current, c.selectable);
        if (c.duringStep) {
            int64_t t0 = now();
            press(*s->nextBtn);
            at(t0 + 100);
            // Makes sure the press really falls within the step. The carousel takes no clicks of
            // its own then, but an open level button must still start its level.
            ASSERT_FALSE(s->canClick);
        }
        auto b = button(*s, c.level);
        // A press on the number goes to the text field inside the button and must have the same
        // effect as one on the button itself.
        auto sounds =
            heard([&] { press(c.onNumber ? static_cast<engine::DisplayObject&>(*b->nr) : *b); });
        if (!c.starts) {
            EXPECT_TRUE(root_->played.empty());
            EXPECT_TRUE(sounds.empty());
            EXPECT_TRUE(s->onStage());
            close();
            continue;
        }
        // Comparing the whole list also catches a level that is started twice by one press.
        EXPECT_EQ(root_->played, std::vector<double>{double(c.level)});
        EXPECT_EQ(sounds, c.soundOn ? clickOnly() : Sounds{});
        // After a press on level 8 the shared state still holds the 7 that the screen was opened
        // with; the level reaches the root through its call alone.
        EXPECT_EQ(SharedState::currentLevel, c.current) << "the press itself writes nothing";
        // The root took the screen away: its clean-up ran.
        EXPECT_FALSE(s->onStage());
        // The test's own pointer keeps the removed screen alive, so its buttons can still be
        // asked. Levels 1 to 18 are the ones that can be open and so can have had a listener.
        for (int32_t level = 1; level <= 18; ++level)
            EXPECT_FALSE(button(*s, level)->hasEventListener(engine::EventType::CLICK)) << level;
        // Leaving in the middle of a step must also end what the step had going, its chain sound
        // and its timer.
        if (c.duringStep) {
            EXPECT_FALSE(s->ChainCh->playing());
            EXPECT_FALSE(s->myTimer->running());
        }
    }
}

TEST_F(SelectLevelTest, OddStateOpensZoneOneAndOpensOnlyLevelsThatExist) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // NaN needs its own case because every ordered comparison with it is false, so a plain range
    // check can let it through. 0 and 25 lie just outside the 24 buttons.
    for (double current : {NaN, 0.0, -3.0, 25.0}) {
        SCOPED_TRACE(current);
        testing::internal::CaptureStderr();
        auto s = openLevels(current, 5);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("does not exist"), std::string::npos);
        EXPECT_EQ(s->currentZone, 1);
        // No level counts as current here, so the numbers of all five open buttons stay white.
        expectButtons(*s, 5, 0);
        close();
    }
    // However high the unlocked level stands, only the eighteen levels open, at once.
    auto s = openLevels(18, 1e12);
    expectButtons(*s, 18, 18);
    close();
    // An unlocked level of NaN opens nothing, not even the current level 1.
    s = openLevels(1, NaN);
    expectButtons(*s, 0, 1);
}

TEST_F(SelectLevelTest, AButtonShowsItsSlotAndIsLockedUntilOpened) {
    // At most two characters after "level" are shown, so "level123" gives "12". A name too short
    // to have any gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"level1", "1"}, {"level6", "6"}, {"level12", "12"}, {"level123", "12"}, {"lvl", ""},
    };
    for (auto [name, shown] : cases) {
        SCOPED_TRACE(name);
        std::shared_ptr<levelBtn_30> b;
        app_->run([&] {
            b = app_->library().createAs<levelBtn_30>("levelBtn_30");
            b->name = name;
            // Set to a wrong value on purpose: the 0 expected below shows that the button resets
            // the number itself.
            b->levelNr = 9;
        });
        EXPECT_EQ(b->levelNr, 0);
        EXPECT_EQ(b->currentFrame(), 1);
        // The number is looked at on frame 2, the frame of an open button. Its text comes from the
        // button's name, as nothing here has opened a level on it.
        app_->run([&] { b->gotoAndStop(2); });
        ASSERT_TRUE(b->nr);
        EXPECT_EQ(b->nr->text(), shown);
        EXPECT_FALSE(b->nr->mouseEnabled) << "a press on the number is a press on the button";
    }
}

}  // namespace
