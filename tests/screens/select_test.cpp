// The truck selection: how it opens, the padlock and the choice of truck.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/display/TextField.h"
#include "screens/ScreensFixture.h"

namespace {

// Adds what the truck tests repeat: reading the padlock's text and making one full step. Trucks
// count from 0, and a truck is unlocked while its number is below the selectable count.
class SelectTest : public ScreensFixture {
protected:
    std::string padlockText(const Select& s) {
        return s.lacat->child<engine::TextField>("level")->text();
    }
    // Returns only once the clock is 1500 past the press, when the step is over and the new truck
    // is in view, so calls can follow each other directly.
    void step(Select& s, bool next) {
        int64_t t0 = now();
        press(next ? *s.nextBtn : *s.prevBtn);
        at(t0 + 1500);
    }
};

TEST_F(SelectTest, OpensOnTheChosenTruck) {
    struct Case {
        double car, selectable;
        double x, gears;  // the gears' angle before the read-back
        bool prev, next;
    };
    // Each truck moves the container by -350 and the gears by 147.5, so truck 3 expects -1050 and
    // 442.5. The chosen truck is below the selectable count in every case, which is why the
    // padlock stays hidden.
    const Case cases[] = {
        {0, 1, 0, 0, false, true},       {3, 4, -1050, 442.5, true, true},
        {2, 5, -700, 295, true, true},   {4, 5, -1400, 590, true, false},
        {1, 2, -350, 147.5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("truck " + std::to_string(c.car) + " of " + std::to_string(c.selectable));
        // Set to the other mode first, so the Gesture found below must come from opening the
        // screen.
        app_->input().setMode(engine::InputMode::TouchPoint);
        auto s = openSelect(c.car, c.selectable);
        EXPECT_EQ(s->visibleCar, int32_t(c.car));
        EXPECT_EQ(s->totalCars, 5);
        EXPECT_TRUE(s->canClick);
        EXPECT_NEAR(s->container->x, c.x, 1e-9);
        for (auto& g : s->gears) expectAngle(g->rotation(), c.gears, g->name);
        EXPECT_EQ(s->prevBtn->visible, c.prev);
        EXPECT_EQ(s->nextBtn->visible, c.next);
        EXPECT_FALSE(s->lacat->visible);
        for (int32_t i = 0; i < 5; ++i) {
            // Frames count from 1 and trucks from 0, so truck 0 is on frame 1 and truck 4 on frame
            // 5.
            EXPECT_EQ(s->pages[size_t(i)]->currentFrame(), i + 1) << "truck " << i;
            EXPECT_FALSE(s->pages[size_t(i)]->mouseChildren);
        }
        EXPECT_EQ(app_->input().mode(), engine::InputMode::Gesture);
        EXPECT_EQ(SharedState::currentCar, c.car) << "opening writes nothing";
        close();
    }
    // 442.5 reads back as 82.5.
    auto s = openSelect(3, 4);
    // One full turn is taken off on reading: 442.5 - 360 = 82.5.
    EXPECT_NEAR(s->gears[1]->rotation(), 82.5, 1e-9);
}

TEST_F(SelectTest, LockedTrucksShowTheirLevelAndKeepTheLastUnlockedTruck) {
    // One press of an arrow and what must hold once its step has ended.
    struct Stop {
        bool next;
        bool padlock;
        const char* text;  // nullptr: not looked at
        double currentCar;
    };
    struct Walk {
        double car, selectable;
        std::vector<Stop> stops;
    };
    // In the first walk only truck 0 is unlocked, so the choice stays 0 all the way to truck 4 and
    // back. In the second, truck 1 is unlocked and becomes the choice on coming into view; locked
    // truck 2 leaves it at 1, and stepping back to truck 0 makes it 0.
    const Walk walks[] = {
        {0,
         1,
         {{true, true, "LEVEL 4", 0},
          {true, true, "LEVEL 7", 0},
          {true, true, "LEVEL 11", 0},
          {true, true, "LEVEL 15", 0},
          {false, true, "LEVEL 11", 0},
          {false, true, "LEVEL 7", 0},
          {false, true, "LEVEL 4", 0},
          {false, false, nullptr, 0}}},
        // Onto an unlocked truck, past it onto a locked one, and back.
        {0,
         2,
         {{true, false, nullptr, 1},
          {true, true, "LEVEL 7", 1},
          {false, false, nullptr, 1},
          {false, false, nullptr, 0}}},
    };
    for (const Walk& w : walks) {
        // Starts each walk with only truck 0 marked, so marks from the walk before can't count.
        // The second walk must end with {1, 1, 0, 0, 0}.
        root_->ownedCars = {1, 0, 0, 0, 0};
        auto s = openSelect(w.car, w.selectable);
        for (const Stop& stop : w.stops) {
            step(*s, stop.next);
            SCOPED_TRACE("truck " + std::to_string(s->visibleCar) + " of " +
                         std::to_string(w.selectable));
            EXPECT_EQ(s->lacat->visible, stop.padlock);
            // The text is compared only where the padlock shows; on an unlocked truck it doesn't
            // matter.
            if (stop.text) {
                EXPECT_EQ(padlockText(*s), stop.text);
            }
            EXPECT_EQ(SharedState::currentCar, stop.currentCar);
        }
        // Only unlocked trucks that came into view are marked.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(root_->ownedCars[i], i < size_t(w.selectable) ? 1 : 0) << "truck " << i;
        close();
    }
}

TEST_F(SelectTest, OddStateOpensOnAnExistingTruckAndNamesTheRealUnlockLevel) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // The trucks are 0 to 4, so -1 and 5 are the nearest values outside. All four cases must
    // report the bad value and fall back to truck 0.
    for (double car : {NaN, -1.0, 5.0, 1e12}) {
        SCOPED_TRACE(car);
        testing::internal::CaptureStderr();
        auto s = openSelect(car, 5);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("does not exist"), std::string::npos);
        EXPECT_EQ(s->visibleCar, 0);
        EXPECT_NEAR(s->container->x, 0, 1e-9);
        close();
    }
    // Without the list of unlock levels the padlock reads them from the truck table.
    SharedState::pretMasini.clear();
    // With an empty list, stepping onto unlocked truck 1 has to make room for it. Truck 0 is
    // filled in as 0, because opening the screen on a truck marks nothing.
    root_->ownedCars.clear();
    auto s = openSelect(0, 1);
    step(*s, true);
    EXPECT_EQ(padlockText(*s), "LEVEL 4");
    close();
    s = openSelect(0, 5);
    step(*s, true);
    EXPECT_EQ(root_->ownedCars, (std::vector<double>{0, 1})) << "the list grows to the truck";
    // A root that chose a locked truck still gets a padlock that says which level opens it.
    close();
    // Two selectable trucks unlock 0 and 1, so the chosen truck 3 is locked from the start.
    // Stepping back shows truck 2, also locked, so the choice stays at the 3 given on opening.
    s = openSelect(3, 2);
    EXPECT_TRUE(s->lacat->visible);
    EXPECT_EQ(padlockText(*s), "LEVEL 11");
    step(*s, false);
    EXPECT_EQ(padlockText(*s), "LEVEL 7");
    EXPECT_EQ(SharedState::currentCar, 3) << "never made a locked truck the chosen one";
}

}  // namespace
