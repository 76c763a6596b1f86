/*
 * Drives Timer on a virtual clock, so periods, repeat counts and restarts are checked without
 * waiting. A test creates a timer, starts it and steps time with at(), while the listeners from
 * watch() append to a log that the test compares. The clock mode and the timers reached by Timer's
 * static calls outlive a single test, so TearDown resets both.
 */
#include "engine/time/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/Clock.h"

using namespace engine;

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::useVirtual(true);
        Clock::setVirtualTime(0);
    }
    void TearDown() override {
        Timer::stopAll();
        Clock::useVirtual(false);
    }
    void at(int64_t ms) {
        // The clock moves before the tick, so a handler that reads the time or starts a timer sees
        // the same moment as tickAll.
        Clock::setVirtualTime(ms);
        Timer::tickAll(ms);
    }
    // Records "t<count>" for each tick and "done" for the completion.
    void watch(Timer& timer) {
        timer.addEventListener(EventType::TIMER, "w", [this, &timer](Event&) {
            events.push_back("t" + std::to_string(timer.currentCount()));
        });
        timer.addEventListener(EventType::TIMER_COMPLETE, "w",
                               [this](Event&) { events.push_back("done"); });
    }
    std::vector<std::string> events;
};

TEST_F(TimerTest, TicksEachPeriodUpToItsRepeatCountThenCompletes) {
    auto timer = Timer::create(100, 3);
    watch(*timer);
    EXPECT_FALSE(timer->running());
    timer->start();
    at(99);
    EXPECT_TRUE(events.empty());
    at(100);
    at(150);
    at(200);
    EXPECT_EQ(events, (std::vector<std::string>{"t1", "t2"}));
    at(300);
    EXPECT_EQ(events, (std::vector<std::string>{"t1", "t2", "t3", "done"}));
    EXPECT_FALSE(timer->running());
    at(1000);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(TimerTest, ALateFrameGivesOneTickAndTheNextPeriodCountsFromIt) {
    auto timer = Timer::create(100);  // repeats forever
    watch(*timer);
    timer->start();
    at(1000);
    EXPECT_EQ(events, (std::vector<std::string>{"t1"}));
    at(1099);
    EXPECT_EQ(events.size(), 1u);
    at(1100);
    // One tick at 1000, one at 1100 and 39 from 1200 to 5000 make the 41 below.
    for (int64_t ms = 1200; ms <= 5000; ms += 100) at(ms);
    EXPECT_EQ(timer->currentCount(), 41);
    EXPECT_TRUE(timer->running());
}

TEST_F(TimerTest, StopKeepsTheCountResetClearsIt) {
    auto timer = Timer::create(100, 5);
    watch(*timer);
    timer->start();
    at(100);
    at(200);
    timer->stop();
    at(300);
    EXPECT_EQ(timer->currentCount(), 2);
    // Started again, a full period runs from the start.
    at(350);
    timer->start();
    at(400);
    EXPECT_EQ(timer->currentCount(), 2);
    at(450);
    EXPECT_EQ(timer->currentCount(), 3);
    timer->reset();
    EXPECT_FALSE(timer->running());
    EXPECT_EQ(timer->currentCount(), 0);
    timer->start();
    // Restarted at 450, the timer ticks at 550, 650, 750, 850 and 950. The sixth step, at 1050,
    // finds it complete and adds nothing.
    for (int64_t ms = 550; ms <= 1100; ms += 100) at(ms);
    EXPECT_EQ(timer->currentCount(), 5);
    EXPECT_EQ(events.back(), "done");
}

TEST_F(TimerTest, HandlersMayStopOrDropTimers) {
    auto a = Timer::create(100, 10);
    auto b = Timer::create(100, 10);
    int32_t bTicks = 0;
    a->addEventListener(EventType::TIMER, "stopper", [&](Event&) {
        a->stop();
        // Drops the test's own pointer to b in the middle of tickAll, so the loop over due timers
        // must cope with a timer vanishing before its turn.
        b.reset();  // the other timer due this frame goes away
    });
    b->addEventListener(EventType::TIMER, "count", [&](Event&) { ++bTicks; });
    a->start();
    b->start();
    at(100);
    EXPECT_EQ(a->currentCount(), 1);
    EXPECT_FALSE(a->running());
    EXPECT_EQ(bTicks, 0);
    at(200);
    EXPECT_EQ(a->currentCount(), 1);
}

TEST_F(TimerTest, StopAllStopsEveryTimer) {
    auto a = Timer::create(100);
    auto b = Timer::create(50, 2);
    a->start();
    b->start();
    Timer::stopAll();
    at(500);
    EXPECT_EQ(a->currentCount(), 0);
    EXPECT_EQ(b->currentCount(), 0);
    EXPECT_FALSE(a->running());
}

}  // namespace
