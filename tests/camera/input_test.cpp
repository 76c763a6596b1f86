// Driving input: the keys, the touch pedals with their touch ids, the start rule, and the
// pedals' art on phone screens.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "camera/CameraFixture.h"
#include "engine/display/TextField.h"
#include "screens/ScreenControl.h"

namespace {

// The tests aim their touches with this instead of fixed coordinates, so they keep hitting a pedal
// after its art is redrawn or the set-up shifts it for a wider screen.
engine::Point centreOf(const engine::DisplayObject& obj) {
    engine::Rect b = obj.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// The key and pedal flags are static members of SharedState. They outlive a test, so these tests
// lean on the reset in the base class's SetUp and TearDown to start with nothing held.
class InputTest : public CameraFixture {
protected:
    // The root with its key handlers on the stage, as a level start hooks them.
    BareRoot& rootWithKeys() {
        // The handlers below capture this root by reference while the fixture owns it. A second
        // makeRoot() in the same test destroys it, so no key may be sent after that.
        BareRoot& root = makeRoot();
        stage.addEventListener(engine::EventType::KEY_DOWN, "keyPressed_handler",
                               [&root](engine::Event& e) {
                                   root.keyPressed_handler(static_cast<engine::KeyboardEvent&>(e));
                               });
        stage.addEventListener(engine::EventType::KEY_UP, "keyReleased_handler",
                               [&root](engine::Event& e) {
                                   root.keyReleased_handler(static_cast<engine::KeyboardEvent&>(e));
                               });
        return root;
    }

    // A level start's touch controls, set up by their first frame.
    std::shared_ptr<ScreenControl> addControls(BareRoot& root) {
        // The cast gives null if the library makes the symbol as another class, so callers that
        // are about that link check the pointer before using it.
        auto control = std::dynamic_pointer_cast<ScreenControl>(root.open("ScreenControl"));
        // Runs the queued first-frame set-up at once. It moves the pedals to the screen edges and
        // switches the input to touch points, so a touch sent before it would aim at the wrong
        // place.
        engine::MovieClip::drainScripts();
        return control;
    }

    void touch(int64_t finger, const engine::DisplayObject& pedal) {
        input.pointerDown(finger, centreOf(pedal), false);
    }
    void lift(int64_t finger, const engine::DisplayObject& pedal) {
        input.pointerUp(finger, centreOf(pedal), false);
    }
    // The input system gives out its own touch ids, which need not equal the finger number. Tests
    // compare a pedal's stored id with this one, and ask while the finger is down.
    int32_t idOf(int64_t finger) const { return input.touchIdOf(finger, false); }
};

// Each press is checked against all six flags, not just its own, so two keys wired to the same
// flag, or crossed over, fail here.
TEST_F(InputTest, KeysSetAndClearTheirOwnFlag) {
    BareRoot& root = rootWithKeys();
    struct Key {
        uint32_t code;
        const char* name;
        // Returns a reference so that each call reads the live flag. The lambdas spell out "->
        // bool&" because a deduced return type would drop the reference and hand back a copy.
        std::function<bool&()> flag;
    };
    std::vector<Key> keys = {
        {engine::Keys::UP, "up", []() -> bool& { return SharedState::isUp; }},
        {engine::Keys::DOWN, "down", []() -> bool& { return SharedState::isDown; }},
        {engine::Keys::RIGHT, "right", []() -> bool& { return SharedState::isRight; }},
        {engine::Keys::LEFT, "left", []() -> bool& { return SharedState::isLeft; }},
        {engine::Keys::SPACE, "space", [&root]() -> bool& { return root.spacePress(); }},
        {engine::Keys::CONTROL, "control", [&root]() -> bool& { return root.controlPress(); }},
    };
    for (auto& key : keys) {
        input.keyDown(key.code);
        // The expected value is true for the pressed key alone: with UP down, isUp must be true
        // and the other five false.
        for (auto& other : keys)
            EXPECT_EQ(other.flag(), &other == &key) << key.name << " down, " << other.name;
        // Let go before the next round, or this flag would still be set when the next key expects
        // to be the only one.
        input.keyUp(key.code);
        for (auto& other : keys) EXPECT_FALSE(other.flag()) << key.name << " up, " << other.name;
    }
}

TEST_F(InputTest, AnyKeyDownStartsTheRunAndNoKeyUpDoes) {
    rootWithKeys();
    // The release has to come first: once a key press has set gameStarted, a later key up could no
    // longer show that it leaves the flag alone.
    input.keyUp(engine::Keys::UP);
    EXPECT_FALSE(SharedState::gameStarted);
    input.keyDown(65);  // a key that drives nothing
    EXPECT_TRUE(SharedState::gameStarted);
    EXPECT_FALSE(SharedState::isUp);
}

TEST_F(InputTest, EachPedalHoldsItsFlagWhileItsTouchIsDown) {
    BareRoot& root = makeRoot();
    auto control = addControls(root);
    ASSERT_TRUE(control);
    struct Pedal {
        std::shared_ptr<engine::MovieClip> clip;
        // References to the shared flag and to the control's own id member, so the checks after a
        // touch or a lift see the new values. The control must outlive this list.
        bool& flag;
        int32_t& id;
    };
    // The tilt pedals' names differ from their flags: upPedal drives isRight and downPedal drives
    // isLeft, the same flags as the right and left arrow keys.
    std::vector<Pedal> pedals = {{control->accPedal, SharedState::isUp, control->touchIDA},
                                 {control->backPedal, SharedState::isDown, control->touchIDF},
                                 {control->upPedal, SharedState::isRight, control->touchIDU},
                                 {control->downPedal, SharedState::isLeft, control->touchIDD}};
    for (auto& p : pedals) {
        ASSERT_TRUE(p.clip);
        // Frame 1 is the pedal at rest and frame 2 the pedal held, as the checks after the touch
        // and the lift show.
        ASSERT_EQ(p.clip->totalFrames(), 2) << p.clip->name;
        touch(1, *p.clip);
        EXPECT_TRUE(p.flag) << p.clip->name;
        EXPECT_EQ(p.clip->currentFrame(), 2) << p.clip->name;
        EXPECT_EQ(p.id, idOf(1)) << p.clip->name;
        for (auto& other : pedals) {
            if (&other == &p) continue;
            EXPECT_FALSE(other.flag) << p.clip->name << " took " << other.clip->name << "'s flag";
        }
        lift(1, *p.clip);
        EXPECT_FALSE(p.flag) << p.clip->name;
        EXPECT_EQ(p.clip->currentFrame(), 1) << p.clip->name;
        // Back to kFree, the mark of a pedal that no touch holds. A pedal that kept the old id
        // would ignore the next finger.
        EXPECT_EQ(p.id, ScreenControl::kFree) << p.clip->name;
    }
}

TEST_F(InputTest, TwoFingersOnTwoPedalsLetGoOneAtATime) {
    auto control = addControls(makeRoot());
    touch(1, *control->accPedal);
    touch(2, *control->upPedal);
    EXPECT_TRUE(SharedState::isUp);
    EXPECT_TRUE(SharedState::isRight);
    EXPECT_EQ(control->touchIDA, idOf(1));
    EXPECT_EQ(control->touchIDU, idOf(2));
    EXPECT_NE(control->touchIDA, control->touchIDU);

    // The release carries the first finger's id, which matches touchIDA only, so the gas is let go
    // and the tilt stays held.
    lift(1, *control->accPedal);
    EXPECT_FALSE(SharedState::isUp);
    EXPECT_EQ(control->accPedal->currentFrame(), 1);
    EXPECT_TRUE(SharedState::isRight) << "the other finger still holds its pedal";
    EXPECT_EQ(control->upPedal->currentFrame(), 2);
    EXPECT_EQ(control->touchIDU, idOf(2));
}

TEST_F(InputTest, ASecondFingerOnAHeldPedalIsIgnored) {
    auto control = addControls(makeRoot());
    touch(1, *control->backPedal);
    // A copy, so that the check after the second touch would notice the pedal changing hands.
    int32_t first = control->touchIDF;
    touch(2, *control->backPedal);
    EXPECT_EQ(control->touchIDF, first);
    // This lift happens right on the pedal, yet its id is not the stored one. Matching releases by
    // place instead of by id would drop the brake under the first finger.
    lift(2, *control->backPedal);
    EXPECT_TRUE(SharedState::isDown) << "lifting the second finger changes nothing";
    lift(1, *control->backPedal);
    EXPECT_FALSE(SharedState::isDown);
}

TEST_F(InputTest, OnlyWhereATouchBeginsCounts) {
    auto control = addControls(makeRoot());
    // Slides from open ground onto the gas pedal: nothing is held.
    input.pointerDown(1, {350, 300}, false);
    // The move passes over the pedal without a touch beginning there, so the pedal never stores
    // this finger's id.
    input.pointerMove(1, centreOf(*control->accPedal), false);
    EXPECT_FALSE(SharedState::isUp);
    input.pointerUp(1, centreOf(*control->accPedal), false);
    // Slides off the gas pedal: it stays held until the finger lifts.
    touch(2, *control->accPedal);
    input.pointerMove(2, {350, 300}, false);
    EXPECT_TRUE(SharedState::isUp);
    // The finger lifts far from the pedal and the gas must still be let go, as the release is
    // matched by id. Otherwise the truck would drive on with no finger down.
    input.pointerUp(2, {350, 300}, false);
    EXPECT_FALSE(SharedState::isUp);
}

TEST_F(InputTest, KeysAndPedalsShareTheFlagsAndTheLastEventWins) {
    BareRoot& root = rootWithKeys();
    auto control = addControls(root);
    touch(1, *control->accPedal);
    input.keyDown(engine::Keys::UP);
    // The key up clears the shared flag although the finger is still down. The key handlers leave
    // the pedal's clip and id alone, so the pedal stays on frame 2 and still counts as taken.
    input.keyUp(engine::Keys::UP);
    EXPECT_FALSE(SharedState::isUp);
    EXPECT_EQ(control->accPedal->currentFrame(), 2);
    touch(2, *control->accPedal);
    EXPECT_FALSE(SharedState::isUp) << "the pedal is still held by the first finger";
    EXPECT_EQ(control->touchIDA, idOf(1));
}

TEST_F(InputTest, TakingAPedalStartsTheRun) {
    auto control = addControls(makeRoot());
    // Opening and setting up the controls must not start the run by itself, or the check after the
    // touch would prove nothing.
    ASSERT_FALSE(SharedState::gameStarted);
    touch(1, *control->downPedal);
    EXPECT_TRUE(SharedState::gameStarted);
}

TEST_F(InputTest, SetUpSwitchesToTouchPointsAndAnchorsThePedalsOnce) {
    // screen() turns these widths into offsets of 0, -116 (from -116.5, cut towards zero) and 22.
    // The last is narrower than the 700 design, so there the pedals move inwards.
    for (int32_t width : {700, 933, 656}) {
        screen(width);
        // Set again on each pass, because the set-up of the pass before has left the input in
        // touch point mode and the switch would go unseen.
        input.setMode(engine::InputMode::Gesture);
        BareRoot& root = makeRoot();
        // Opened without addControls(), which would run the set-up at once; the pedals' places in
        // the art have to be read before it.
        auto control = std::dynamic_pointer_cast<ScreenControl>(root.open("ScreenControl"));
        ASSERT_TRUE(control);
        EXPECT_EQ(control->y, 525);
        double acc = control->accPedal->x, back = control->backPedal->x;
        double up = control->upPedal->x, down = control->downPedal->x;
        engine::MovieClip::drainScripts();
        EXPECT_EQ(input.mode(), engine::InputMode::TouchPoint);
        int32_t offset = SharedState::STAGEOFFSETTO0;
        // The tilts follow the left edge and the other two the right one. At width 933 the offset
        // is -116, so the tilts move 116 to the left and gas and brake 116 to the right.
        EXPECT_EQ(control->upPedal->x, up + offset) << width;
        EXPECT_EQ(control->downPedal->x, down + offset) << width;
        EXPECT_EQ(control->backPedal->x, back - offset) << width;
        EXPECT_EQ(control->accPedal->x, acc - offset) << width;
        // A second call stands for the first frame being run again; the pedals must stay where the
        // first call put them.
        control->onFirstFrame();
        EXPECT_EQ(control->accPedal->x, acc - offset) << width << ": shifted twice";
        stage.removeChildren();
    }
}

// Thumb-sized, on the screen, apart from each other (a touch in two boxes takes both), the
// tilts at the left edge and gas and brake at the right, on 4:3, 16:9 and 20:9.
TEST_F(InputTest, PedalsFitAPhoneScreen) {
    for (int32_t width : {700, 933, 1166}) {
        screen(width);
        auto control = addControls(makeRoot());
        // The visible screen in design units. At width 1166 the offset is -233, so it runs from
        // -233 to 933 with its middle at 350.
        double left = SharedState::STAGEOFFSETTO0, right = left + width,
               middle = left + width / 2.0;
        std::vector<std::shared_ptr<engine::MovieClip>> pedals = {
            control->accPedal, control->backPedal, control->upPedal, control->downPedal};
        for (auto& p : pedals) {
            engine::Rect b = p->getBounds(nullptr);
            EXPECT_GE(b.width, 90) << p->name;
            EXPECT_GE(b.height, 90) << p->name;
            EXPECT_GE(b.x, left) << p->name << " on " << width;
            EXPECT_LE(b.right(), right) << p->name << " on " << width;
            EXPECT_GE(b.y, 300) << p->name << " on " << width;
            EXPECT_LE(b.bottom(), 525) << p->name << " on " << width;
            for (auto& q : pedals) {
                if (p == q) continue;
                engine::Rect c = q->getBounds(nullptr);
                // The comparisons are strict, so boxes that merely share an edge count as
                // overlapping.
                bool apart =
                    b.right() < c.x || c.right() < b.x || b.bottom() < c.y || c.bottom() < b.y;
                EXPECT_TRUE(apart) << p->name << " overlaps " << q->name << " on " << width;
            }
        }
        EXPECT_LT(centreOf(*control->upPedal).x, middle);
        EXPECT_LT(centreOf(*control->downPedal).x, middle);
        EXPECT_GT(centreOf(*control->backPedal).x, middle);
        EXPECT_GT(centreOf(*control->accPedal).x, centreOf(*control->backPedal).x);
        stage.removeChildren();
    }
}

TEST_F(InputTest, LeavingTheStageTakesOffOnlyItsOwnListeners) {
    BareRoot& root = makeRoot();
    // Counted with the root already on the stage, so that only listeners added by the controls
    // make up the difference.
    size_t before = stage.listenerCount(engine::EventType::TOUCH_BEGIN);
    auto older = addControls(root);
    auto newer = addControls(root);
    EXPECT_EQ(stage.listenerCount(engine::EventType::TOUCH_BEGIN), before + 2);

    // The test's own pointer keeps the removed control alive, so its touch id can still be read
    // below.
    root.clip()->removeChild(older.get());
    EXPECT_EQ(stage.listenerCount(engine::EventType::TOUCH_BEGIN), before + 1);
    EXPECT_EQ(stage.listenerCount(engine::EventType::TOUCH_END), before + 1);
    touch(1, *newer->accPedal);
    EXPECT_TRUE(SharedState::isUp);
    // Both controls were laid out alike, so this touch also lies where the older one's gas pedal
    // stood. A listener left behind would have stored the id there.
    EXPECT_EQ(older->touchIDA, ScreenControl::kFree);
    lift(1, *newer->accPedal);

    root.clearScreens();
    EXPECT_EQ(stage.listenerCount(engine::EventType::TOUCH_BEGIN), before);
    EXPECT_EQ(stage.listenerCount(engine::EventType::TOUCH_END), before);
    input.pointerDown(2, {650, 430}, false);
    EXPECT_FALSE(SharedState::isUp);
}

TEST_F(InputTest, AControlGoneBeforeItsStageLeavesNoDanglingHandler) {
    auto control = library.createAs<ScreenControl>("ScreenControl");
    ASSERT_TRUE(control);
    engine::MovieClip::drainScripts();  // set up off the stage: it listens on the app's stage
    // Measured while the control still exists; the touch below needs the place after the pedal is
    // gone.
    engine::Point gas = centreOf(*control->accPedal);
    // Drops the test's reference, and with it the control has to take its listeners off the stage.
    // One left there would run on a destroyed object at the next touch.
    control.reset();
    input.pointerDown(1, gas, false);
    input.pointerUp(1, gas, false);
    EXPECT_FALSE(SharedState::isUp);
}

// The names the game reads from the head-up display and the other screens it makes by name.
TEST_F(InputTest, ScreensCarryTheChildrenTheGameReads) {
    // The children are looked up by name and by type, so a child renamed in the art, or a text
    // field turned into a clip, fails here and not in the middle of a level.
    auto hud = library.createAs<engine::MovieClip>("Interfata");
    ASSERT_TRUE(hud);
    for (const char* text : {"level", "time", "stars", "life"})
        EXPECT_TRUE(hud->child<engine::TextField>(text)) << text;
    EXPECT_TRUE(hud->child<engine::MovieClip>("touchtostart"));
    EXPECT_TRUE(hud->getChildByName("pauseBtn"));
    auto sound = hud->child<engine::MovieClip>("soundBtn");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->totalFrames(), 2);
    EXPECT_EQ(sound->currentFrame(), 1);

    auto offline = library.createAs<engine::MovieClip>("NoInternetScreen");
    ASSERT_TRUE(offline);
    EXPECT_TRUE(offline->getChildByName("playMenuNoInternet"));
    // For these two only the symbol's presence matters, so they are not made.
    EXPECT_TRUE(library.has("Background"));
    EXPECT_TRUE(library.has("BackgroundF"));
}

}  // namespace
