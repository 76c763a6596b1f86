/*
 * Checks the easing curves as plain functions, then the tweens that apply them to display objects.
 * The curve tests run over one table and compare end points, overshoot and symmetry. The tween
 * tests start at virtual time 1000 and step with at(), which sets the clock before Tween::stepAll,
 * then read the property back from the object. Running tweens are reached through static calls, so
 * TearDown stops them before the next test.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Shape.h"
#include "engine/time/Clock.h"
#include "engine/tween/Easing.h"

using namespace engine;

namespace {

struct Curve {
    const char* name;
    // Called as time, begin, change, duration. The third argument is the difference to the end
    // value, not the end value itself.
    double (*fn)(double, double, double, double);
};

// The order matters: the overshoot test picks backOut by its index, 5.
const Curve kCurves[] = {
    {"none", Easing::none},
    {"regularIn", Easing::regularIn},
    {"regularOut", Easing::regularOut},
    {"regularInOut", Easing::regularInOut},
    {"backIn", Easing::backIn},
    {"backOut", Easing::backOut},
    {"backInOut", Easing::backInOut},
    {"elasticIn", Easing::elasticIn},
    {"elasticOut", Easing::elasticOut},
    {"elasticInOut", Easing::elasticInOut},
};

constexpr double kBegin = 10, kChange = 90, kDur = 1000;

// Lowest and highest value a curve takes over its span, sampled finely.
std::pair<double, double> range(const Curve& c) {
    // Start values beyond any curve here, so the first sample replaces both.
    double lo = 1e300, hi = -1e300;
    // Takes 1001 samples, both ends included. With a duration of 1000 that is one per time unit.
    for (int i = 0; i <= 1000; ++i) {
        double v = c.fn(kDur * i / 1000, kBegin, kChange, kDur);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

TEST(Easing, EveryCurveStartsAtBeginAndEndsAtBeginPlusChange) {
    for (auto& c : kCurves) {
        EXPECT_NEAR(c.fn(0, kBegin, kChange, kDur), kBegin, 1e-9) << c.name;
        EXPECT_NEAR(c.fn(kDur, kBegin, kChange, kDur), kBegin + kChange, 1e-9) << c.name;
        // A falling change works the same way.
        EXPECT_NEAR(c.fn(kDur, 100, -100, kDur), 0, 1e-9) << c.name;
    }
}

TEST(Easing, BackAndElasticOvershootRegularDoesNot) {
    struct Case {
        const char* name;
        bool below, above;  // passes below begin / above the end somewhere in the span
    };
    const Case cases[] = {
        {"none", false, false},         {"regularIn", false, false}, {"regularOut", false, false},
        {"regularInOut", false, false}, {"backIn", true, false},     {"backOut", false, true},
        {"backInOut", true, true},      {"elasticIn", true, false},  {"elasticOut", false, true},
        {"elasticInOut", true, true},
    };
    for (auto& k : cases) {
        const Curve* c = nullptr;
        for (auto& curve : kCurves)
            if (std::string(curve.name) == k.name) c = &curve;
        // Stops at a name missing from kCurves, since the next line dereferences the pointer.
        ASSERT_NE(c, nullptr);
        auto [lo, hi] = range(*c);
        // The 1e-6 margin keeps rounding at the end points from counting as overshoot.
        EXPECT_EQ(lo < kBegin - 1e-6, k.below) << k.name << " lowest " << lo;
        EXPECT_EQ(hi > kBegin + kChange + 1e-6, k.above) << k.name << " highest " << hi;
    }
    // Back's overshoot is about a tenth of the change.
    auto [lo, hi] = range(kCurves[5]);
    // Index 5 is backOut. With a change of 90 the overshoot must be 9, give or take 0.9.
    EXPECT_NEAR(hi - (kBegin + kChange), 0.1 * kChange, 0.01 * kChange);
    (void)lo;
}

TEST(Easing, RegularShapes) {
    // Only the first half is listed, because kDur - t covers the second: 250 is compared with 750.
    for (double t : {0.0, 100.0, 250.0, 400.0, 500.0}) {
        // In-out is point-symmetric about its middle.
        double a = Easing::regularInOut(t, kBegin, kChange, kDur) - kBegin;
        double b = kBegin + kChange - Easing::regularInOut(kDur - t, kBegin, kChange, kDur);
        EXPECT_NEAR(a, b, 1e-9) << t;
        // In is slow first, out fast first, and they mirror each other.
        double in = Easing::regularIn(t, kBegin, kChange, kDur) - kBegin;
        double out = Easing::regularOut(kDur - t, kBegin, kChange, kDur) - kBegin;
        EXPECT_NEAR(in, kChange - out, 1e-9) << t;
    }
    EXPECT_NEAR(Easing::regularInOut(500, kBegin, kChange, kDur), kBegin + kChange / 2, 1e-9);
    // A straight line would give exactly 0.25 a quarter of the way through, so the two checks tell
    // slow-first from fast-first.
    EXPECT_LT(Easing::regularIn(250, 0, 1, 1000), 0.25);
    EXPECT_GT(Easing::regularOut(250, 0, 1, 1000), 0.25);
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::useVirtual(true);
        // A start other than zero shows that a tween counts from the moment it was started, not
        // from the clock's origin.
        Clock::setVirtualTime(1000);
    }
    void TearDown() override {
        Tween::stopAll();
        Clock::useVirtual(false);
    }
    void at(int64_t ms) {
        Clock::setVirtualTime(ms);
        Tween::stepAll(ms);
    }
    std::shared_ptr<Shape> obj = std::make_shared<Shape>();
};

TEST_F(TweenTest, RunsOverItsDurationOnTheClockAndFinishesOnce) {
    int32_t finished = 0;
    // The duration is in seconds while the clock is in milliseconds: 0.5 runs from 1000 to 1500,
    // so 1250 is halfway.
    auto t = Tween::start(obj, "x", Easing::none, 0, 100, 0.5);
    t->addEventListener(EventType::COMPLETE, "done", [&](Event&) { ++finished; });
    EXPECT_DOUBLE_EQ(obj->x, 0) << "the begin value is set at once";
    at(1250);
    EXPECT_DOUBLE_EQ(obj->x, 50);
    EXPECT_TRUE(t->running());
    at(1499);
    EXPECT_EQ(finished, 0);
    at(1600);  // a late frame lands on the end value exactly
    EXPECT_DOUBLE_EQ(obj->x, 100);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t->running());
    EXPECT_EQ(Tween::activeCount(), 0u);
    // A further step after the end must not send COMPLETE again.
    at(2000);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, LastStartedTweenOnAPropertySetsIt) {
    auto first = Tween::start(obj, "alpha", Easing::none, 0, 1, 1);
    auto second = Tween::start(obj, "alpha", Easing::none, 1, 0, 2);
    // Both tweens write alpha. The first alone would give 0.5; the second is a quarter through its
    // two seconds, so 0.75 wins.
    at(1500);
    EXPECT_DOUBLE_EQ(obj->alpha, 0.75);
    second->stop();
    at(1600);
    EXPECT_DOUBLE_EQ(obj->alpha, 0.6);  // the older one is still running underneath
    // A tween started while another is running, from inside the other's finish.
    std::shared_ptr<Tween> chained;
    // The handler adds a tween while stepAll is still going through the running ones, so that walk
    // must allow the set to grow.
    first->addEventListener(EventType::COMPLETE, "chain", [&](Event&) {
        chained = Tween::start(obj, "alpha", Easing::none, 1, 0.5, 1);
    });
    // The first tween ends here at 1, and the chained one starts from 1 at the same time. By 2500
    // it is halfway to 0.5.
    at(2000);
    EXPECT_DOUBLE_EQ(obj->alpha, 1);
    at(2500);
    EXPECT_DOUBLE_EQ(obj->alpha, 0.75);
}

TEST_F(TweenTest, PropertiesByName) {
    auto art = std::make_shared<Shape>();
    art->graphics.beginFill(0);
    art->graphics.drawRect(0, 0, 100, 20);
    // The drawn shape is 100 wide, so a width of 300 shows up as a scaleX of 3.
    Tween::start(art, "width", Easing::regularOut, 100, 300, 1);
    // Rotation reads back wrapped into the half-turn range: 230 - 360 = -130.
    Tween::start(obj, "rotation", Easing::none, 170, 230, 1);
    // A name that is no built-in property is kept as a dynamic one, read back through prop() and
    // getProperty().
    Tween::start(art, "nos", Easing::none, 0, 10, 1);
    at(2000);
    EXPECT_NEAR(art->width(), 300, 1e-9);
    EXPECT_NEAR(art->scaleX, 3, 1e-9);
    EXPECT_NEAR(obj->rotation(), -130, 1e-9);
    EXPECT_DOUBLE_EQ(art->prop("nos"), 10);
    EXPECT_DOUBLE_EQ(Tween::getProperty(*art, "nos"), 10);
}

TEST_F(TweenTest, StoppedOrZeroLengthTweens) {
    int32_t finished = 0;
    // A zero-length tween does not finish inside start(), so a listener added afterwards still
    // hears COMPLETE on the next step.
    auto zero = Tween::start(obj, "y", Easing::elasticOut, 5, 50, 0);
    zero->addEventListener(EventType::COMPLETE, "d", [&](Event&) { ++finished; });
    auto stopped = Tween::start(obj, "x", Easing::none, 0, 10, 1);
    stopped->addEventListener(EventType::COMPLETE, "d", [&](Event&) { ++finished; });
    // A stopped tween sends no COMPLETE, so the single finish counted below comes from the
    // zero-length one. x stays at the begin value set by start().
    stopped->stop();
    at(1000);
    EXPECT_DOUBLE_EQ(obj->y, 50);
    EXPECT_DOUBLE_EQ(obj->x, 0);
    EXPECT_EQ(finished, 1);
    // A tween with nothing to move still runs its course.
    auto bare = Tween::start(nullptr, "x", Easing::none, 0, 1, 0.1);
    // The bare tween started at 1000 and lasts 100 ms, so this step is past its end.
    at(1200);
    EXPECT_FALSE(bare->running());
}

}  // namespace
