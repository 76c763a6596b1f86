/*
 * Feeds made-up pointer and key input to an InputSystem on a bare Stage and checks which events
 * come out, with which ids, targets and order. The fixture listens on the stage, so an event aimed
 * at an object below is heard once it has bubbled up, and its target still names the object it was
 * sent to. Time comes from a virtual clock, which lets a stroke last an exact number of
 * milliseconds. In the pointer calls the first argument is the device and the third says whether
 * it is the mouse. The last test checks the SDL key mapping by itself.
 */
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/display/Container.h"
#include "engine/display/Event.h"
#include "engine/display/Shape.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/sdl/SdlKeys.h"
#include "engine/time/Clock.h"

using namespace engine;

namespace {

// A box that takes clicks: a container over a filled rectangle.
std::shared_ptr<Container> makeBox(const std::string& name, double x, double y, double w,
                                   double h) {
    // The coordinates go into the drawing and the box itself is not moved, so under unmoved
    // parents they are stage coordinates: makeBox("b", 200, 0, 100, 100) is hit from x 200 to 300.
    // Only the container gets the name, so a test that expects that name also checks that the hit
    // is reported for the box and not for the shape inside it.
    auto box = std::make_shared<Container>();
    box->name = name;
    auto art = std::make_shared<Shape>();
    art->graphics.beginFill(0xFF0000);
    art->graphics.drawRect(x, y, w, h);
    art->graphics.endFill();
    box->addChild(art);
    return box;
}

// A copy of what the tests need from one event. The name is held by value, so it can be read after
// the event is over and the target has left the stage.
struct Heard {
    std::string type;
    // The touch id for a touch event, the swipe direction for a gesture event, and 0 for other
    // events.
    int32_t id = 0;
    std::string target;
};

class InputTest : public ::testing::Test {
protected:
    // The stage and input members are already built when this runs, so the listeners can be
    // attached here. Starting at 0 gives each test the same clock.
    void SetUp() override {
        Clock::useVirtual(true);
        Clock::setVirtualTime(0);
        for (auto* type : {&EventType::TOUCH_BEGIN, &EventType::TOUCH_MOVE, &EventType::TOUCH_END,
                           &EventType::MOUSE_DOWN, &EventType::MOUSE_UP, &EventType::CLICK,
                           &EventType::GESTURE_SWIPE})
            stage->addEventListener(*type, "record", [this](Event& e) { record(e); });
    }
    // The virtual clock is static state that outlives the fixture; left on, it would stand still
    // for tests that run later in the same process.
    void TearDown() override { Clock::useVirtual(false); }

    // The static cast relies on each recorded event having a display object as its target. The
    // dynamic casts pick the field to keep by the event's real class.
    void record(Event& e) {
        Heard h{e.type, 0, static_cast<DisplayObject*>(e.target)->name};
        if (auto* t = dynamic_cast<TouchEvent*>(&e)) h.id = t->touchPointID;
        if (auto* g = dynamic_cast<GestureEvent*>(&e)) h.id = g->offsetX;
        heard.push_back(h);
    }
    // Returns copies in order of arrival, so index 0 is the first event and back() the latest. A
    // result taken early, such as the begins in the tests below, does not change as more input
    // comes in.
    std::vector<Heard> of(const std::string& type) const {
        std::vector<Heard> out;
        for (auto& h : heard)
            if (h.type == type) out.push_back(h);
        return out;
    }
    // A finger stroke from a to b taking ms milliseconds of clock time.
    void stroke(Point a, Point b, int64_t ms, int64_t device = 7) {
        // Starting from the present clock time lets strokes follow one another without turning
        // time back. From (300, 250) to (400, 250) in 200 ms, started at 0: down at 0, a move to
        // (350, 250) at 100, up at (400, 250) at 200. The end point arrives with the release
        // alone.
        int64_t t0 = Clock::now();
        input.pointerDown(device, a, false);
        Clock::setVirtualTime(t0 + ms / 2);
        input.pointerMove(device, {(a.x + b.x) / 2, (a.y + b.y) / 2}, false);
        Clock::setVirtualTime(t0 + ms);
        input.pointerUp(device, b, false);
    }

    // Must stay above input, which is built from *stage; members are built in this order and
    // destroyed in reverse, so the stage outlasts the input system's reference to it.
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    InputSystem input{*stage};
    std::vector<Heard> heard;
};

TEST_F(InputTest, ConcurrentTouchesHaveDistinctNonZeroIds) {
    input.pointerDown(0, {10, 10}, false);  // a device id of 0 must not leak through
    input.pointerDown(5, {20, 10}, false);
    input.pointerDown(9, {30, 10}, false);
    auto begins = of(EventType::TOUCH_BEGIN);
    ASSERT_EQ(begins.size(), 3u);
    // A set drops duplicates, so three entries after three inserts mean three different ids.
    std::set<int32_t> ids;
    for (auto& b : begins) {
        EXPECT_NE(b.id, 0);
        ids.insert(b.id);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(input.touchIdOf(5, false), begins[1].id);

    // Each event of a touch carries the id it began with; a new contact gets a fresh id.
    input.pointerMove(5, {25, 12}, false);
    input.pointerUp(5, {25, 12}, false);
    EXPECT_EQ(of(EventType::TOUCH_MOVE).back().id, begins[1].id);
    EXPECT_EQ(of(EventType::TOUCH_END).back().id, begins[1].id);
    // 0 is the answer for a device with no touch down, which is why no real touch may have the id
    // 0.
    EXPECT_EQ(input.touchIdOf(5, false), 0);
    input.pointerDown(5, {25, 12}, false);
    int32_t again = of(EventType::TOUCH_BEGIN).back().id;
    EXPECT_NE(again, 0);
    // The fresh id must differ from all three earlier ones, two of which belong to fingers that
    // are still down.
    EXPECT_EQ(ids.count(again), 0u);
}

// A script may hold thousands of fingers down at once; each press finds its id without
// walking the touches already down.
TEST_F(InputTest, ThousandsOfHeldTouchesEachKeepTheirOwnId) {
    auto button = makeBox("button", 0, 0, 50, 50);
    button->buttonMode = true;
    stage->addChild(button);
    constexpr int64_t kFingers = 20000;
    for (int64_t f = 1; f <= kFingers; ++f) input.pointerDown(f, {10, 10}, false);
    EXPECT_EQ(input.activeTouches(), size_t(kFingers));
    // The odd fingers lift and press again while the 10000 even ones stay down, so new ids are
    // handed out among ids still in use.
    for (int64_t f = 1; f <= kFingers; f += 2) input.pointerUp(f, {10, 10}, false);
    for (int64_t f = 1; f <= kFingers; f += 2) input.pointerDown(f, {10, 10}, false);
    std::set<int32_t> ids;
    for (int64_t f = 1; f <= kFingers; ++f) ids.insert(input.touchIdOf(f, false));
    // Two fingers sharing an id would leave fewer than 20000 entries, and a finger whose touch was
    // lost would put a 0 in the set.
    EXPECT_EQ(ids.size(), size_t(kFingers));
    EXPECT_EQ(ids.count(0), 0u);

    // The button stays down until the last of them lets go.
    for (int64_t f = 1; f < kFingers; ++f) input.pointerMove(f, {100, 100}, false);
    EXPECT_TRUE(button->pressed());
    input.pointerUp(kFingers, {10, 10}, false);
    EXPECT_FALSE(button->pressed());
    // Finger 1 pressed the button and never lifted, so sliding back on presses it again.
    input.pointerMove(1, {10, 10}, false);
    EXPECT_TRUE(button->pressed());
    input.releaseAll();
    EXPECT_FALSE(button->pressed());
}

TEST_F(InputTest, MouseIsOneTouchWhateverItsDeviceId) {
    input.pointerMove(0, {5, 5}, true);  // hovering: no touch
    EXPECT_TRUE(heard.empty());

    input.pointerDown(0, {10, 10}, true);
    input.pointerDown(3, {50, 50}, false);  // a finger at the same time
    // The mouse goes down as device 0, moves as 42 and lifts as 1. The third argument alone must
    // tie these together, and must keep them apart from finger 3.
    input.pointerMove(42, {12, 10}, true);
    input.pointerUp(1, {12, 10}, true);
    auto begins = of(EventType::TOUCH_BEGIN);
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_NE(begins[0].id, 0);
    EXPECT_NE(begins[0].id, begins[1].id);
    EXPECT_EQ(of(EventType::TOUCH_MOVE).at(0).id, begins[0].id);
    EXPECT_EQ(of(EventType::TOUCH_END).at(0).id, begins[0].id);
    EXPECT_EQ(input.activeTouches(), 1u);  // the finger is still down
}

TEST_F(InputTest, MouseEventsMadeUpForTouchesAreIgnored) {
    input.pointerDown(3, {10, 10}, false);
    // The fourth argument marks a mouse event made up for a touch. Finger 3 already yields its own
    // MOUSE_DOWN and CLICK, so letting these through would count each press twice.
    input.pointerDown(0, {10, 10}, true, true);
    input.pointerMove(0, {11, 10}, true, true);
    input.pointerUp(3, {11, 10}, false);
    input.pointerUp(0, {11, 10}, true, true);
    EXPECT_EQ(of(EventType::TOUCH_BEGIN).size(), 1u);
    // The finger itself never moved, so a move heard here could come only from the made-up mouse
    // event.
    EXPECT_EQ(of(EventType::TOUCH_MOVE).size(), 0u);
    EXPECT_EQ(of(EventType::MOUSE_DOWN).size(), 1u);
    EXPECT_EQ(of(EventType::CLICK).size(), 1u);
    EXPECT_EQ(input.activeTouches(), 0u);
}

TEST_F(InputTest, TouchesGoToTheObjectUnderThePointThenTheStage) {
    auto pedal = makeBox("pedal", 0, 400, 100, 100);
    stage->addChild(pedal);
    input.pointerDown(1, {50, 450}, false);
    // Each event is aimed at what lies under its own point, not at the object where the touch
    // began. The pedal covers y 400 to 500, so at (300, 300) there is only the stage.
    input.pointerMove(1, {300, 300}, false);  // off the pedal
    input.pointerUp(1, {300, 300}, false);
    EXPECT_EQ(of(EventType::TOUCH_BEGIN).at(0).target, "pedal");
    EXPECT_EQ(of(EventType::TOUCH_MOVE).at(0).target, "stage");
    EXPECT_EQ(of(EventType::TOUCH_END).at(0).target, "stage");
    // Pressed on the pedal, released off it: no click anywhere.
    EXPECT_TRUE(of(EventType::CLICK).empty());
}

TEST_F(InputTest, ClickNeedsPressAndReleaseOnTheSameObject) {
    auto a = makeBox("a", 0, 0, 100, 100);
    auto b = makeBox("b", 200, 0, 100, 100);
    stage->addChild(a);
    stage->addChild(b);
    input.pointerDown(1, {50, 50}, true);
    input.pointerUp(1, {250, 50}, true);
    EXPECT_TRUE(of(EventType::CLICK).empty());

    // Gesture mode holds back touch events but must still give mouse events and clicks. Moving 5
    // across and 2 down stays on b and is far too short for a swipe.
    for (auto mode : {InputMode::TouchPoint, InputMode::Gesture}) {
        heard.clear();
        input.setMode(mode);
        input.pointerDown(1, {250, 50}, false);
        input.pointerUp(1, {255, 52}, false);
        ASSERT_EQ(of(EventType::CLICK).size(), 1u);
        EXPECT_EQ(of(EventType::CLICK)[0].target, "b");
        EXPECT_EQ(of(EventType::MOUSE_DOWN).size(), 1u);
        EXPECT_EQ(of(EventType::MOUSE_UP).size(), 1u);
    }
}

TEST_F(InputTest, ObjectRemovedByTheReleaseGetsNoClick) {
    auto button = makeBox("button", 0, 0, 100, 100);
    stage->addChild(button);
    // The release changes screens: the click must not land on the old screen's button.
    button->addEventListener(EventType::MOUSE_UP, "leave",
                             [&](Event&) { stage->removeChild(button.get()); });
    // The local pointer keeps the button alive after its removal, so this is about the click and
    // not about lifetime. The stage now lies under the point, and it must not get the click in the
    // button's place.
    input.pointerDown(1, {50, 50}, true);
    input.pointerUp(1, {50, 50}, true);
    EXPECT_TRUE(of(EventType::CLICK).empty());
}

TEST_F(InputTest, AButtonLooksPressedWhileAPressHoldsItWithThePointerOnIt) {
    // A screen holding a button made of a face and an icon; the press lands on the icon.
    auto screen = makeBox("screen", 0, 0, 700, 525);
    auto button = makeBox("playSelect", 100, 100, 200, 80);
    button->buttonMode = true;
    // With this off, a press on the icon counts as a press on the button, so the icon itself never
    // shows as pressed.
    button->mouseChildren = false;  // as the art makes its buttons
    auto icon = makeBox("icon", 120, 110, 40, 40);
    button->addChild(icon);
    screen->addChild(button);
    auto plain = makeBox("sign", 400, 100, 100, 100);  // takes clicks but is no button
    screen->addChild(plain);
    stage->addChild(screen);

    for (auto mode : {InputMode::TouchPoint, InputMode::Gesture}) {
        heard.clear();
        input.setMode(mode);
        // (130, 120) is on the icon, which covers x 120 to 160 and y 110 to 150. The button covers
        // x 100 to 300 and y 100 to 180, so (250, 170) is on its face and (250, 300) is on the
        // screen alone.
        input.pointerDown(3, {130, 120}, false);
        EXPECT_TRUE(button->pressed());
        EXPECT_FALSE(icon->pressed());
        EXPECT_FALSE(screen->pressed());
        input.pointerMove(3, {250, 170}, false);  // still on the button
        EXPECT_TRUE(button->pressed());
        input.pointerMove(3, {250, 300}, false);  // slid off: it pops back
        EXPECT_FALSE(button->pressed());
        input.pointerMove(3, {150, 150}, false);  // and back on
        EXPECT_TRUE(button->pressed());
        input.pointerUp(3, {150, 150}, false);
        EXPECT_FALSE(button->pressed());
        // Sliding off and back does not spoil the click, since press and release both land on the
        // button. From x 130 to 150 is also too short to be a swipe in Gesture mode.
        EXPECT_EQ(of(EventType::CLICK).size(), 1u);
    }

    // A press on a part that takes presses of its own still holds the button down.
    button->mouseChildren = true;
    input.pointerDown(1, {130, 120}, true);
    EXPECT_TRUE(button->pressed());
    input.pointerUp(1, {130, 120}, true);
    EXPECT_FALSE(button->pressed());

    // Two fingers on it: it stays down until the last lets go.
    input.pointerDown(1, {150, 140}, false);
    input.pointerDown(2, {250, 140}, false);
    input.pointerUp(1, {150, 140}, false);
    EXPECT_TRUE(button->pressed());
    input.pointerUp(2, {250, 140}, false);
    EXPECT_FALSE(button->pressed());

    // Lost releases let it go too; a press on what is no button presses nothing.
    input.pointerDown(1, {150, 140}, true);
    input.releaseAll();
    EXPECT_FALSE(button->pressed());
    input.pointerDown(1, {450, 150}, true);
    EXPECT_FALSE(plain->pressed());
    EXPECT_FALSE(screen->pressed());
    input.pointerUp(1, {450, 150}, true);

    // A button taken off the display while held is let go at the release.
    input.pointerDown(1, {150, 140}, true);
    // The button can no longer be found under the point at the release, so the press itself has to
    // remember which button it holds down.
    screen->removeChild(button.get());
    input.pointerUp(1, {150, 140}, true);
    EXPECT_FALSE(button->pressed());
}

// One stroke and the swipe it should give: 1 for a stroke to the right, -1 for one to the left.
struct SwipeCase {
    double dx, dy;
    int64_t ms;
    int32_t offset;  // 0: no swipe
};

TEST_F(InputTest, HorizontalStrokesAreSwipesInGestureMode) {
    input.setMode(InputMode::Gesture);
    // The cases sit on both sides of each limit. 60 across is enough and 59 is not; 100 down for
    // 250 across (0.4) passes while 51 for 100 (0.51) fails; 900 ms is quick enough and 1500 ms is
    // too slow. A change to a limit in the input system may need new numbers here.
    const SwipeCase cases[] = {
        {100, 0, 200, 1},    {-100, 10, 200, -1}, {60, 0, 100, 1},  {-250, 100, 900, -1},
        {59, 0, 100, 0},     {100, 60, 200, 0},   {0, 120, 200, 0}, {100, 0, 1500, 0},
        {-100, -51, 200, 0}, {5, 0, 100, 0},
    };
    for (auto& c : cases) {
        heard.clear();
        stroke({300, 250}, {300 + c.dx, 250 + c.dy}, c.ms);
        auto swipes = of(EventType::GESTURE_SWIPE);
        // Added to each check so that a failure tells which stroke it was.
        std::string where = "dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy);
        if (c.offset == 0) {
            EXPECT_TRUE(swipes.empty()) << where;
        } else {
            ASSERT_EQ(swipes.size(), 1u) << where;
            EXPECT_EQ(swipes[0].id, c.offset) << where;
            EXPECT_TRUE(of(EventType::CLICK).empty()) << where << ": a swipe is no click";
        }
        EXPECT_TRUE(of(EventType::TOUCH_BEGIN).empty()) << where;
        EXPECT_TRUE(of(EventType::TOUCH_MOVE).empty()) << where;
        EXPECT_TRUE(of(EventType::TOUCH_END).empty()) << where;
    }
    // The same stroke in touch-point mode is touches and no swipe.
    heard.clear();
    input.setMode(InputMode::TouchPoint);
    stroke({300, 250}, {450, 250}, 200);
    EXPECT_TRUE(of(EventType::GESTURE_SWIPE).empty());
    EXPECT_EQ(of(EventType::TOUCH_BEGIN).size(), 1u);
    EXPECT_EQ(of(EventType::TOUCH_END).size(), 1u);
}

TEST_F(InputTest, SwipeGoesToTheObjectUnderItsStartAndBubbles) {
    auto toggle = makeBox("toggle", 0, 0, 200, 100);
    stage->addChild(toggle);
    // 0 is no swipe's direction, so it shows whether the toggle's own listener ran at all.
    int32_t toggleHeard = 0;
    toggle->addEventListener(EventType::GESTURE_SWIPE, "swipe", [&](Event& e) {
        toggleHeard = static_cast<GestureEvent&>(e).offsetX;
    });
    input.setMode(InputMode::Gesture);
    stroke({150, 50}, {20, 60}, 300);  // ends outside the toggle
    EXPECT_EQ(toggleHeard, -1);
    // The stage's listener hears the same event on its way up, with the toggle still as its
    // target.
    ASSERT_EQ(of(EventType::GESTURE_SWIPE).size(), 1u);
    EXPECT_EQ(of(EventType::GESTURE_SWIPE)[0].target, "toggle");
}

TEST_F(InputTest, InjectedSwipesFollowTheMode) {
    // No mode has been set yet, so this also shows that the system starts out taking no swipes.
    // The result tells the caller whether the swipe was sent.
    EXPECT_FALSE(input.swipe(1));
    EXPECT_TRUE(heard.empty());
    input.setMode(InputMode::Gesture);
    EXPECT_TRUE(input.swipe(-1));
    auto toggle = makeBox("toggle", 0, 0, 200, 100);
    stage->addChild(toggle);
    // With a point, the swipe goes to the object under it; the call without one went to the stage.
    EXPECT_TRUE(input.swipe(1, Point{50, 50}));
    auto swipes = of(EventType::GESTURE_SWIPE);
    ASSERT_EQ(swipes.size(), 2u);
    EXPECT_EQ(swipes[0].id, -1);
    EXPECT_EQ(swipes[0].target, "stage");
    EXPECT_EQ(swipes[1].id, 1);
    EXPECT_EQ(swipes[1].target, "toggle");
}

TEST_F(InputTest, TouchBegunAsTouchPointEndsAsOneAfterAModeChange) {
    input.pointerDown(1, {10, 10}, false);
    input.setMode(InputMode::Gesture);
    // After the change the touch's moves are no longer reported, but its end still is, with the id
    // it began with. A listener that tracks touches by id is therefore not left with one that
    // never ends.
    input.pointerMove(1, {12, 10}, false);
    input.pointerUp(1, {12, 10}, false);
    ASSERT_EQ(of(EventType::TOUCH_END).size(), 1u);
    EXPECT_EQ(of(EventType::TOUCH_END)[0].id, of(EventType::TOUCH_BEGIN)[0].id);
    EXPECT_TRUE(of(EventType::TOUCH_MOVE).empty());
}

TEST_F(InputTest, LostReleasesEndTheirTouches) {
    input.pointerDown(1, {10, 10}, false);
    input.pointerDown(1, {40, 10}, false);  // no release came between
    ASSERT_EQ(of(EventType::TOUCH_END).size(), 1u);
    EXPECT_EQ(of(EventType::TOUCH_END)[0].id, of(EventType::TOUCH_BEGIN)[0].id);

    input.pointerDown(2, {80, 10}, false);
    input.releaseAll();
    // One end came from the second press of device 1; releaseAll adds two more, for that second
    // touch and for device 2. These ends make no click, although press and release would be on the
    // same stage.
    EXPECT_EQ(of(EventType::TOUCH_END).size(), 3u);
    EXPECT_TRUE(of(EventType::CLICK).empty());
    EXPECT_EQ(input.activeTouches(), 0u);
    input.pointerUp(2, {80, 10}, false);  // the late release changes nothing
    EXPECT_EQ(of(EventType::TOUCH_END).size(), 3u);
}

TEST_F(InputTest, InactiveTakesNoNewInputButLetsReleasesThrough) {
    auto box = makeBox("box", 0, 0, 100, 100);
    stage->addChild(box);
    std::vector<std::string> keys;
    for (auto* type : {&EventType::KEY_DOWN, &EventType::KEY_UP})
        stage->addEventListener(*type, "k", [&keys](Event& e) { keys.push_back(e.type); });

    // Pressed while still active, so that its release can be checked after focus is lost.
    input.keyDown(Keys::UP);
    input.setActive(false);
    input.pointerDown(1, {50, 50}, false);
    input.pointerMove(1, {60, 50}, false);
    input.pointerUp(1, {60, 50}, false);
    input.pointerDown(0, {50, 50}, true);
    input.pointerUp(0, {50, 50}, true);
    EXPECT_FALSE(input.keyDown(Keys::BACK));
    input.keyUp(Keys::UP);  // a key held through the loss of focus comes up
    // Swipes are refused outside Gesture mode anyway, so the mode is set first to make sure the
    // refusal comes from being inactive.
    input.setMode(InputMode::Gesture);
    EXPECT_FALSE(input.swipe(1));
    // The streamed text is evaluated only when the check fails, that is when heard has an entry,
    // so front() is not called on an empty vector.
    EXPECT_TRUE(heard.empty()) << heard.front().type;
    EXPECT_EQ(input.activeTouches(), 0u);
    // keyDown would also return false for a BACK that nobody took; this exact list is what proves
    // it was never sent.
    EXPECT_EQ(keys, (std::vector<std::string>{EventType::KEY_DOWN, EventType::KEY_UP}));

    input.setActive(true);
    input.pointerDown(0, {50, 50}, true);
    input.pointerUp(0, {50, 50}, true);
    ASSERT_EQ(of(EventType::CLICK).size(), 1u);
    EXPECT_EQ(of(EventType::CLICK)[0].target, "box");
}

TEST_F(InputTest, KeysGoToTheFocusAndBubbleElseToTheStage) {
    auto screen = std::make_shared<Container>();
    screen->name = "screen";
    auto field = std::make_shared<Container>();
    field->name = "field";
    screen->addChild(field);
    stage->addChild(screen);
    std::vector<std::string> path;
    // The casts give the list one element type. Each listener adds its own object's name, so path
    // ends up holding the order in which the event climbed.
    for (auto* obj :
         {static_cast<DisplayObject*>(stage.get()), static_cast<DisplayObject*>(screen.get()),
          static_cast<DisplayObject*>(field.get())})
        obj->addEventListener(EventType::KEY_DOWN, "k", [&path, obj](Event& e) {
            EXPECT_EQ(static_cast<KeyboardEvent&>(e).keyCode, Keys::LEFT);
            path.push_back(obj->name);
        });

    input.keyDown(Keys::LEFT);
    EXPECT_EQ(path, (std::vector<std::string>{"stage"}));

    path.clear();
    stage->setFocus(field.get());
    input.keyDown(Keys::LEFT);
    EXPECT_EQ(path, (std::vector<std::string>{"field", "screen", "stage"}));

    // Focus on something that left the stage falls back to the stage.
    path.clear();
    // The field is still inside the removed screen and still alive, and the test does not clear
    // the focus. Having a parent is not enough: the key must reach the focus only if it is on the
    // stage.
    stage->removeChild(screen.get());
    input.keyDown(Keys::LEFT);
    EXPECT_EQ(path, (std::vector<std::string>{"stage"}));
}

TEST_F(InputTest, BackKeyReportsWhetherItWasTaken) {
    EXPECT_FALSE(input.keyDown(Keys::BACK));  // nobody takes it: nothing happens

    int32_t laterHandlers = 0;
    stage->addEventListener(
        EventType::KEY_DOWN, "onBackBtn",
        [](Event& e) {
            if (static_cast<KeyboardEvent&>(e).keyCode != Keys::BACK) return;
            // After these two calls keyDown reports the key as taken, and the stage's other
            // listener does not see it. Other keys return early above and pass on as usual, as
            // SPACE shows below.
            e.preventDefault();
            e.stopImmediatePropagation();
        },
        1);
    stage->addEventListener(EventType::KEY_DOWN, "other", [&](Event&) { ++laterHandlers; });
    EXPECT_TRUE(input.keyDown(Keys::BACK));
    EXPECT_EQ(laterHandlers, 0);
    EXPECT_FALSE(input.keyDown(Keys::SPACE));
    EXPECT_EQ(laterHandlers, 1);
    // The handler listens for KEY_DOWN alone, so nobody takes the release.
    EXPECT_FALSE(input.keyUp(Keys::BACK));
}

TEST(SdlKeys, MapsTheKeysTheGameReads) {
    // Several SDL keys may share one code: both control keys give CONTROL, and Escape stands in
    // for the back key where there is none.
    const std::pair<int32_t, uint32_t> cases[] = {
        {SDLK_LEFT, Keys::LEFT},     {SDLK_RIGHT, Keys::RIGHT}, {SDLK_UP, Keys::UP},
        {SDLK_DOWN, Keys::DOWN},     {SDLK_SPACE, Keys::SPACE}, {SDLK_LCTRL, Keys::CONTROL},
        {SDLK_RCTRL, Keys::CONTROL}, {SDLK_ESCAPE, Keys::BACK}, {SDLK_AC_BACK, Keys::BACK},
    };
    // The result is an optional, and an empty one never equals a code, so a key missing from the
    // mapping fails here too.
    for (auto& [sdl, code] : cases) EXPECT_EQ(keyCodeFromSdl(sdl), code) << sdl;
    for (int32_t other : {int32_t(SDLK_a), int32_t(SDLK_RETURN), int32_t(SDLK_LSHIFT), -1})
        EXPECT_FALSE(keyCodeFromSdl(other).has_value()) << other;
}

}  // namespace
