/*
 * Checks the display tree: sizes and rotation, movie clip playheads and their scripts, joining and
 * leaving the stage, and how events travel. Arriving at a frame only makes its script due; the
 * script runs at MovieClip::drainScripts or runDueScript, so the clip tests move a playhead,
 * drain, and then compare the order in which scripts ran. The due scripts, the playing clips and
 * the enter-frame listeners are kept in static state shared by all the tests. Clicks are sent
 * through an InputSystem as a press and a release on a Stage, and the listeners record who heard
 * them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Container.h"
#include "engine/display/EnterFrame.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Shape.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

// The position goes into the drawing, not into the object's x and y, which stay 0. A rotation
// therefore turns the rectangle about (0, 0) of its own space, wherever the rectangle lies.
std::shared_ptr<Shape> rect(double x, double y, double w, double h) {
    auto s = std::make_shared<Shape>();
    s->graphics.beginFill(0x336699);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    return s;
}

// A container over a rectangle: takes clicks where the rectangle is.
std::shared_ptr<Container> box(const std::string& name, double x, double y, double w, double h) {
    // The container, not the shape inside it, is what the hit tests below expect to get back as
    // the target.
    auto c = std::make_shared<Container>();
    c->name = name;
    c->addChild(rect(x, y, w, h));
    return c;
}

class DisplayTest : public ::testing::Test {
protected:
    // The queue is static, so a script left due would carry over into the next test. The test's
    // local clips are already gone by now, and a destroyed clip's script does not run, so no
    // script touches the body's dead locals.
    void TearDown() override { MovieClip::drainScripts(); }
};

// ---- size and rotation ----

TEST_F(DisplayTest, WidthAndHeightAreBoundsInTheParent) {
    auto clip = std::make_shared<Container>();
    auto art = rect(0, 0, 100, 50);
    clip->addChild(art);
    clip->x = 30;
    EXPECT_DOUBLE_EQ(clip->width(), 100);
    EXPECT_DOUBLE_EQ(clip->height(), 50);

    // Setting one scales the clip and so everything it holds; the other stays.
    clip->setWidth(250);
    // The scale comes from the wanted size over the present one: 250 / 100.
    EXPECT_DOUBLE_EQ(clip->scaleX, 2.5);
    EXPECT_DOUBLE_EQ(clip->width(), 250);
    EXPECT_DOUBLE_EQ(clip->height(), 50);
    // With no target space given, the bounds go through every ancestor: the art's left edge is 30
    // + 0 * 2.5 and its width 100 * 2.5, though the art's own scale was not touched.
    Rect onStage = art->getBounds(nullptr);
    EXPECT_DOUBLE_EQ(onStage.x, 30);
    EXPECT_DOUBLE_EQ(onStage.width, 250);
    clip->setHeight(25);
    // 25 over the present 50. The horizontal scale set before must survive, so the width is still
    // 250.
    EXPECT_DOUBLE_EQ(clip->scaleY, 0.5);
    EXPECT_DOUBLE_EQ(clip->width(), 250);
}

TEST_F(DisplayTest, RotatedChildCountsWithItsTurnedBounds) {
    auto clip = std::make_shared<Container>();
    auto arm = rect(0, 0, 100, 50);
    arm->setRotation(90);  // now 50 across, 100 down, to the left of its origin
    clip->addChild(arm);
    EXPECT_NEAR(arm->width(), 50, 1e-9);
    EXPECT_NEAR(arm->height(), 100, 1e-9);
    EXPECT_NEAR(clip->width(), 50, 1e-9);
    EXPECT_NEAR(clip->height(), 100, 1e-9);
    // A quarter turn sends the rectangle's y range of 0 to 50 to x from -50 to 0, so the
    // container's bounds begin left of its own origin.
    EXPECT_NEAR(clip->boundsInParent().x, -50, 1e-9);

    auto turned45 = rect(-10, -10, 20, 20);
    turned45->setRotation(45);
    // The square is drawn around its origin, and at 45 degrees its diagonal lies across: 20 *
    // sqrt(2), about 28.28.
    EXPECT_NEAR(turned45->width(), 20 * std::sqrt(2.0), 1e-9);

    // The height to scale from is the turned 100, not the drawn 50, so the container's scaleY
    // becomes 3. The arm is stretched along the container's axis, and so the width of 50 does not
    // change.
    clip->setHeight(300);
    EXPECT_NEAR(clip->height(), 300, 1e-9);
    EXPECT_NEAR(arm->getBounds(nullptr).height, 300, 1e-9);
    EXPECT_NEAR(clip->width(), 50, 1e-9);
}

TEST_F(DisplayTest, ObjectWithNoSizeIgnoresASize) {
    auto empty = std::make_shared<Container>();
    // The present width is 0, so no scale could give 100 and the division would have no finite
    // result. The scale has to stay as it was.
    empty->setWidth(100);
    empty->setHeight(40);
    EXPECT_EQ(empty->scaleX, 1);
    EXPECT_EQ(empty->scaleY, 1);
    EXPECT_EQ(empty->width(), 0);
    // An empty child adds nothing to its parent's bounds.
    auto clip = std::make_shared<Container>();
    clip->addChild(rect(10, 10, 20, 20));
    auto far = std::make_shared<Container>();
    far->x = 500;
    clip->addChild(far);
    // If the empty child counted as a point at x 500, the bounds would run from 10 to 500 and the
    // width would be 490.
    EXPECT_DOUBLE_EQ(clip->width(), 20);
}

TEST_F(DisplayTest, RotationReadsBackWithinPlusMinus180) {
    // Whole turns are taken off until the angle fits: 295 - 360 = -65 and 725 - 720 = 5. The half
    // turn keeps its positive sign, so 540 reads 180 and not -180.
    const std::pair<double, double> cases[] = {
        {0, 0},      {90, 90}, {180, 180}, {295, -65}, {-295, 65},     {360, 0},
        {-190, 170}, {725, 5}, {-725, -5}, {540, 180}, {179.5, 179.5}, {-1080, 0},
    };
    auto obj = std::make_shared<DisplayObject>();
    for (auto [set, read] : cases) {
        obj->setRotation(set);
        EXPECT_NEAR(obj->rotation(), read, 1e-9) << "set " << set;
    }
    // Added turns accumulate through the reduced reading, as the gear animations use it.
    obj->setRotation(170);
    obj->setRotation(obj->rotation() + 30);
    // 170 + 30 = 200, which reads back as 200 - 360.
    EXPECT_NEAR(obj->rotation(), -160, 1e-9);
}

// ---- movie clips ----

TEST_F(DisplayTest, FirstFrameScriptRunsAfterTheCreatingStepReturns) {
    bool ran = false;
    auto make = [&] {
        auto clip = std::make_shared<MovieClip>(3);
        // The clip already stands on frame 1 when the script is attached, so attaching it is
        // enough to make it due.
        clip->addFrameScript(1, [&] { ran = true; });
        EXPECT_FALSE(ran) << "not inside the creating function";
        return clip;
    };
    auto clip = make();
    EXPECT_FALSE(ran) << "not when the creating function returns either";
    MovieClip::drainScripts();
    EXPECT_TRUE(ran);
    // The second drain has to find the queue empty, as the playhead has not arrived anywhere since
    // the first.
    ran = false;
    MovieClip::drainScripts();
    EXPECT_FALSE(ran) << "a frame's script runs once per arrival";
}

TEST_F(DisplayTest, ClipsMadeByScriptsRunTheirScriptsInTheSameDrain) {
    std::vector<std::string> order;
    // Keeps the clips alive past the script that made them. Without it each would die with its
    // local pointer, and its due script would go with it.
    std::vector<MovieClipPtr> made;
    auto root = std::make_shared<MovieClip>();
    root->addFrameScript(1, [&] {
        order.push_back("root");
        auto child = std::make_shared<MovieClip>();
        child->addFrameScript(1, [&] {
            order.push_back("child");
            auto grandchild = std::make_shared<MovieClip>();
            grandchild->addFrameScript(1, [&] { order.push_back("grandchild"); });
            made.push_back(grandchild);
        });
        made.push_back(child);
    });
    // One call must go on until nothing is due: the child's script joins the queue while the
    // root's is running, and the grandchild's while the child's is.
    MovieClip::drainScripts();
    EXPECT_EQ(order, (std::vector<std::string>{"root", "child", "grandchild"}));
}

TEST_F(DisplayTest, ScriptOfAFrameGoneToRunsAtTheDrainNotInTheGoto) {
    auto clip = std::make_shared<MovieClip>(5);
    std::vector<int32_t> ran;
    // Of the three, only the script of frame 1 is due here, as the clip stands there. The others
    // wait until the playhead arrives.
    for (int32_t f : {1, 3, 4}) clip->addFrameScript(f, [&ran, f] { ran.push_back(f); });
    MovieClip::drainScripts();
    clip->gotoAndStop(3);
    EXPECT_EQ(ran, (std::vector<int32_t>{1}));
    MovieClip::drainScripts();
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 3}));
    // Passing a frame before the drain: only the frame it stands on runs.
    clip->gotoAndStop(4);
    // Frame 2 has no script, and leaving frame 4 cancels the one that had come due there, so the
    // drain adds nothing.
    clip->gotoAndStop(2);
    MovieClip::drainScripts();
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 3}));
    // A destroyed clip's pending script never runs.
    clip->gotoAndStop(4);
    clip.reset();
    MovieClip::drainScripts();
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 3}));
}

TEST_F(DisplayTest, ClipsLeavingTheQueuesKeepTheOthersInOrder) {
    std::vector<std::string> ran;
    std::vector<MovieClipPtr> clips;
    for (const std::string name : {"a", "b", "c", "d"}) {
        auto clip = std::make_shared<MovieClip>(3);
        for (int32_t f : {1, 2}) {
            // Each entry is the clip's name and the frame, so "b2" would mean that the second clip
            // ran its script of frame 2.
            clip->addFrameScript(f, [&ran, name, f] { ran.push_back(name + std::to_string(f)); });
        }
        clips.push_back(clip);
    }
    clips[1].reset();  // out of the middle of both lists
    MovieClip::drainScripts();
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "c1", "d1"}));

    // Queued in the order they became due, each once however often it got there.
    ran.clear();
    // Due in the order d, a, c. Clip a gets to frame 2 twice but may run only once, and c is
    // destroyed while it waits, which leaves d2 and a2.
    clips[3]->gotoAndStop(2);
    clips[0]->gotoAndStop(2);
    clips[0]->gotoAndStop(3);
    clips[0]->gotoAndStop(2);
    clips[2]->gotoAndStop(2);
    clips[2].reset();
    MovieClip::drainScripts();
    EXPECT_EQ(ran, (std::vector<std::string>{"d2", "a2"}));

    // Two of the four pointers are null by now, b's and c's.
    for (auto& clip : clips) {
        if (clip) clip->gotoAndPlay(1);
    }
    // The playing list has also lost b and c, and the step must still reach both clips that are
    // left, each going from frame 1 to 2.
    MovieClip::advanceAll();
    EXPECT_EQ(clips[0]->currentFrame(), 2);
    EXPECT_EQ(clips[3]->currentFrame(), 2);
}

TEST_F(DisplayTest, AParentCanRunAChildsDueScriptBeforeSettingWhatItSets) {
    // The parent is made first, so its script runs first; it sends the child to frame 2, whose
    // script writes the label, and then writes the label itself.
    for (bool runFirst : {false, true}) {
        // Declared inside the loop, so each of the two orders starts with new clips and empty
        // records.
        std::vector<int32_t> ran;
        std::string label;
        auto parent = std::make_shared<MovieClip>();
        auto child = std::make_shared<MovieClip>(2);
        child->addFrameScript(1, [&] { ran.push_back(1); });
        child->addFrameScript(2, [&] {
            ran.push_back(2);
            label = "child";
        });
        parent->addFrameScript(1, [&] {
            // The child leaves frame 1 before its own turn in the drain, so its script for frame 1
            // does not run in either case and the record holds only the 2.
            child->gotoAndStop(2);
            // Runs the script of frame 2 on the spot and takes it off what is due. The parent's
            // label is then written last, and the drain has nothing left to overwrite it with.
            if (runFirst) child->runDueScript();
            label = "parent";
        });
        MovieClip::drainScripts();
        EXPECT_EQ(ran, (std::vector<int32_t>{2})) << runFirst;
        // Left to the drain, the child's script comes last and its label wins.
        EXPECT_EQ(label, runFirst ? "parent" : "child");
        // The child's script has already run in both cases, so neither this call nor the drain
        // after it may run it again.
        child->runDueScript();
        MovieClip::drainScripts();
        EXPECT_EQ(ran, (std::vector<int32_t>{2})) << "nothing due: nothing runs";
    }
}

TEST_F(DisplayTest, PlayheadGotoPlayAdvanceAndWrap) {
    auto clip = std::make_shared<MovieClip>(3);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->advance();  // stopped: stays
    EXPECT_EQ(clip->currentFrame(), 1);

    // Playing on from the last of three frames: the first advance goes to 1, the second to 2.
    clip->gotoAndPlay(3);
    EXPECT_TRUE(clip->isPlaying());
    clip->advance();
    EXPECT_EQ(clip->currentFrame(), 1);  // wraps at the end
    clip->advance();
    EXPECT_EQ(clip->currentFrame(), 2);

    clip->gotoAndStop(3);
    EXPECT_FALSE(clip->isPlaying());
    clip->advance();
    EXPECT_EQ(clip->currentFrame(), 3);

    // A frame out of range is brought to the nearest end: 99 becomes 3, the last frame, and 0
    // becomes 1.
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 3);
    clip->gotoAndStop(0);
    EXPECT_EQ(clip->currentFrame(), 1);

    auto single = std::make_shared<MovieClip>(1);
    // A clip with one frame has nowhere to go, so play() leaves it stopped.
    single->play();
    EXPECT_FALSE(single->isPlaying());

    // advanceAll moves only the playing clips.
    clip->gotoAndPlay(1);
    auto still = std::make_shared<MovieClip>(4);
    MovieClip::advanceAll();
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(still->currentFrame(), 1);
}

TEST_F(DisplayTest, PlayingClipsStepInTheOrderTheyWereMadeWhateverTheOrderTheyStarted) {
    // The scripts of frame 2 run in the order the step reached the clips.
    std::vector<std::string> ran;
    std::vector<std::shared_ptr<MovieClip>> clips;
    for (const char* name : {"a", "b", "c", "d"}) {
        clips.push_back(std::make_shared<MovieClip>(3));
        clips.back()->addFrameScript(2, [&ran, name] { ran.push_back(name); });
    }
    MovieClip::drainScripts();
    // Started in the order d, b, a, c, while the expected result follows the order of making. A
    // list that simply appended each clip as it started would give d, b, a.
    clips[3]->play();
    clips[1]->play();
    clips[0]->play();
    clips[0]->stop();
    clips[0]->play();  // stopped and started again: back in its own place
    clips[2]->play();
    clips[2].reset();  // gone while playing
    MovieClip::advanceAll();
    MovieClip::drainScripts();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(DisplayTest, AClipThatDoesNotLoopStopsOnItsLastFrame) {
    auto star = std::make_shared<MovieClip>(4);
    // Without looping, the clip stops on reaching its last frame instead of wrapping to 1.
    star->loop = false;
    star->gotoAndPlay(2);
    star->advance();
    EXPECT_EQ(star->currentFrame(), 3);
    EXPECT_TRUE(star->isPlaying());
    star->advance();
    EXPECT_EQ(star->currentFrame(), 4);
    EXPECT_FALSE(star->isPlaying());  // stopped on arriving, not a frame later
    // The clip has stopped, so five more steps for all clips must leave it on frame 4.
    for (int i = 0; i < 5; ++i) MovieClip::advanceAll();
    EXPECT_EQ(star->currentFrame(), 4);

    // Played on from the last frame it stays there; played again from the start it runs again.
    star->play();
    star->advance();
    EXPECT_EQ(star->currentFrame(), 4);
    EXPECT_FALSE(star->isPlaying());
    star->gotoAndPlay(1);
    star->advance();
    EXPECT_EQ(star->currentFrame(), 2);
}

TEST_F(DisplayTest, TimelineChildrenAreThereOnlyOnTheirFrames) {
    auto clip = std::make_shared<MovieClip>(4);
    auto back = rect(0, 0, 10, 10);
    auto front = rect(0, 0, 10, 10);
    auto mid = rect(0, 0, 10, 10);
    back->name = "back";
    front->name = "front";
    mid->name = "mid";
    // The numbers are the first frame, the last frame and the depth, with both end frames
    // included: back is there on 1 to 4, front on 1 and 2, mid on 2 and 3.
    clip->addTimelineChild(back, 1, 4, 0);
    clip->addTimelineChild(front, 1, 2, 2);
    clip->addTimelineChild(mid, 2, 3, 1);
    auto names = [&] {
        std::string s;
        for (auto& c : clip->children()) s += c->name + " ";
        return s;
    };
    // The clip stands on frame 1 from the start, so the children of that frame are there at once,
    // with no goto needed.
    EXPECT_EQ(names(), "back front ");
    clip->gotoAndStop(2);
    EXPECT_EQ(names(), "back mid front ");  // depth order, not arrival order
    clip->gotoAndStop(3);
    EXPECT_EQ(names(), "back mid ");
    clip->gotoAndStop(4);
    EXPECT_EQ(names(), "back ");
    clip->gotoAndPlay(4);
    clip->advance();  // wraps to 1: the frame-1 children come back
    EXPECT_EQ(names(), "back front ");
}

TEST_F(DisplayTest, TimelineKeysInterpolateBetweenFrames) {
    auto clip = std::make_shared<MovieClip>(5);
    auto arm = rect(0, 0, 10, 10);
    // The first key keeps its default position and rotation of 0, so the motion runs from 0 to 100
    // in x and from 0 to 40 degrees.
    TimelineKey k1, k5;
    k1.frame = 1;
    k5.frame = 5;
    k5.x = 100;
    k5.rotation = 40;
    clip->addTimelineChild(arm, 1, 5, 0, {k5, k1});  // keys in any order
    EXPECT_DOUBLE_EQ(arm->x, 0);
    clip->gotoAndStop(3);
    // Frame 3 is halfway between the keys, (3 - 1) / (5 - 1) = 0.5, which gives x 50 and rotation
    // 20.
    EXPECT_DOUBLE_EQ(arm->x, 50);
    EXPECT_DOUBLE_EQ(arm->rotation(), 20);
    clip->gotoAndStop(5);
    EXPECT_DOUBLE_EQ(arm->x, 100);
}

// ---- stage membership ----

TEST_F(DisplayTest, ClearingAContainerTellsEveryDescendantWhileStillOnStage) {
    auto stage = std::make_shared<Stage>();
    auto screen = std::make_shared<Container>();
    stage->addChild(screen);
    std::vector<std::string> heard;
    // Each listener writes its object's name with "+" if the object is still on the stage when it
    // hears the event, and "-" if it is not. It captures a raw pointer, because a shared one held
    // in the object's own listener would keep the object alive for good.
    auto listen = [&](const std::shared_ptr<DisplayObject>& obj, const std::string& name) {
        obj->name = name;
        obj->addEventListener(EventType::REMOVED_FROM_STAGE, "r",
                              [&heard, raw = obj.get()](Event&) {
                                  heard.push_back(raw->name + (raw->onStage() ? "+" : "-"));
                              });
    };
    auto panel = std::make_shared<Container>();
    auto button = std::make_shared<Container>();
    auto label = rect(0, 0, 5, 5);
    auto hud = std::make_shared<Container>();
    listen(panel, "panel");
    listen(button, "button");
    listen(label, "label");
    listen(hud, "hud");
    button->addChild(label);
    panel->addChild(button);
    screen->addChild(panel);
    screen->addChild(hud);

    screen->removeChildren();
    // A parent hears it before its children, and the whole of one branch before the next sibling.
    // The "+" on every entry shows that the tree was still joined to the stage during the events,
    // so a handler can still reach it.
    EXPECT_EQ(heard, (std::vector<std::string>{"panel+", "button+", "label+", "hud+"}));
    EXPECT_EQ(screen->numChildren(), 0);
    EXPECT_FALSE(label->onStage());

    // Off the stage, leaving a container is no removal from the stage.
    heard.clear();
    // The panel has left the screen but still holds its button, so this does remove a child. It
    // must do so without the event.
    panel->removeChildren();
    EXPECT_TRUE(heard.empty());
}

TEST_F(DisplayTest, AddedToStageReachesTheWholeSubtreeOnlyWhenItJoinsTheStage) {
    auto stage = std::make_shared<Stage>();
    auto screen = std::make_shared<Container>();
    auto inner = std::make_shared<Container>();
    screen->addChild(inner);
    int32_t added = 0;
    inner->addEventListener(EventType::ADDED_TO_STAGE, "a", [&](Event&) { ++added; });
    auto holder = std::make_shared<Container>();
    // Gaining a parent is not enough: the holder is not on the stage itself yet, so the count
    // stays at 0.
    holder->addChild(screen);
    EXPECT_EQ(added, 0);
    // The listener sits two levels below what is added, and must hear the event exactly once.
    stage->addChild(holder);
    EXPECT_EQ(added, 1);
}

// ---- events ----

TEST_F(DisplayTest, ClickGoesToTheTopmostVisibleObjectAndBubbles) {
    auto stage = std::make_shared<Stage>();
    InputSystem input(*stage);
    auto menu = std::make_shared<Container>();
    menu->name = "menu";
    auto lower = box("lower", 0, 0, 100, 100);
    auto upper = box("upper", 50, 50, 100, 100);
    menu->addChild(lower);
    menu->addChild(upper);
    stage->addChild(menu);
    std::vector<std::string> heard;
    for (auto* obj :
         {static_cast<DisplayObject*>(stage.get()), static_cast<DisplayObject*>(menu.get()),
          static_cast<DisplayObject*>(lower.get()), static_cast<DisplayObject*>(upper.get())})
        obj->addEventListener(EventType::CLICK, "c", [&heard, obj](Event& e) {
            // An entry reads listener<target, so the list shows both the path of the bubbling and
            // that the target stays the same along it.
            heard.push_back(obj->name + "<" + static_cast<DisplayObject*>(e.target)->name);
        });
    auto click = [&](Point p) {
        heard.clear();
        input.pointerDown(1, p, true);
        input.pointerUp(1, p, true);
    };

    click({75, 75});  // where the two overlap
    EXPECT_EQ(heard, (std::vector<std::string>{"upper<upper", "menu<upper", "stage<upper"}));
    click({20, 20});
    EXPECT_EQ(heard, (std::vector<std::string>{"lower<lower", "menu<lower", "stage<lower"}));

    upper->visible = false;
    // With the upper box hidden, the same point falls through to the lower one.
    click({75, 75});
    EXPECT_EQ(heard, (std::vector<std::string>{"lower<lower", "menu<lower", "stage<lower"}));
    click({140, 140});  // only the hidden box is there
    // Where nothing is hit, the click is still sent, with the stage itself as its target. The
    // stage's hitTarget gives null for an empty spot, as the next test shows, so the fallback is
    // not in the hit test.
    EXPECT_EQ(heard, (std::vector<std::string>{"stage<stage"}));

    // A hidden ancestor hides everything under it.
    menu->visible = false;
    click({20, 20});
    EXPECT_EQ(heard, (std::vector<std::string>{"stage<stage"}));
}

TEST_F(DisplayTest, MouseFlagsDecideWhoTakesTheClick) {
    auto stage = std::make_shared<Stage>();
    auto button = box("button", 0, 0, 100, 100);
    auto icon = box("icon", 10, 10, 20, 20);
    button->addChild(icon);
    stage->addChild(button);
    EXPECT_EQ(stage->hitTarget({15, 15}), icon.get());
    // The icon still covers the point, but with mouseChildren off a hit on it counts as a hit on
    // the button.
    button->mouseChildren = false;
    EXPECT_EQ(stage->hitTarget({15, 15}), button.get());
    // With both flags off, neither the button nor the icon in it can be the target, and nothing
    // else lies there.
    button->mouseEnabled = false;
    EXPECT_EQ(stage->hitTarget({15, 15}), nullptr);
    EXPECT_EQ(stage->hitTarget({500, 500}), nullptr);
}

TEST_F(DisplayTest, AButtonThatKeepsItsChildrenTakesEveryPressOnThem) {
    // A button made of parts: a face clip whose own flags say it takes nothing, and a label
    // clip that would take clicks of its own.
    auto stage = std::make_shared<Stage>();
    auto button = std::make_shared<Container>();
    button->name = "playSelect";
    auto face = box("face", 0, 0, 100, 60);
    face->mouseEnabled = false;
    // With both flags off the face lets a press through to whatever lies beneath, as long as the
    // button allows its children to decide for themselves.
    face->mouseChildren = false;
    auto label = box("label", 20, 20, 60, 20);
    label->addEventListener(EventType::CLICK, "c", [](Event&) {});
    button->addChild(face);
    button->addChild(label);
    stage->addChild(button);
    auto below = box("below", -50, -50, 300, 300);
    // Index 0 puts the large box behind the button, so it gets the presses that the button lets
    // through.
    stage->addChildAt(below, 0);

    EXPECT_EQ(stage->hitTarget({50, 30}), label.get());
    EXPECT_EQ(stage->hitTarget({5, 5}), below.get());  // the face takes nothing
    // From here on the children only give the button its area, and their own flags no longer
    // count. The point (50, 30) lies on the label and the face, the other two on the face alone.
    button->mouseChildren = false;
    for (Point p : {Point{50, 30}, Point{5, 5}, Point{95, 55}})
        EXPECT_EQ(stage->hitTarget(p), button.get()) << p.x << "," << p.y;
    EXPECT_EQ(stage->hitTarget({150, 150}), below.get());  // beside it
    // Hidden parts are not there to be pressed.
    face->visible = false;
    EXPECT_EQ(stage->hitTarget({5, 5}), below.get());
    // The label is still visible and covers this point, so it alone is enough to give the button
    // the press.
    EXPECT_EQ(stage->hitTarget({50, 30}), button.get());
}

TEST_F(DisplayTest, BubblingReachesAStageThatNoSharedPointerOwns) {
    // Made on the stack, so no shared pointer to it can be had. The bubbling must reach it as the
    // child's parent without asking for one.
    Stage stage;
    auto child = rect(0, 0, 10, 10);
    stage.addChild(child);
    int32_t heard = 0;
    stage.addEventListener(EventType::CLICK, "c", [&](Event&) { ++heard; });
    MouseEvent e(EventType::CLICK, 1, 1);
    child->dispatchEvent(e);
    EXPECT_EQ(heard, 1);
    // Empties the stage while it is still whole, so that the child is not left for the stage's
    // destruction to deal with.
    stage.removeChildren();
}

TEST_F(DisplayTest, ListenersAreKeyed) {
    auto obj = std::make_shared<DisplayObject>();
    int32_t a = 0, b = 0;
    obj->addEventListener("ping", "buttonClick", [&](Event&) { ++a; });
    // The same event type and key again: the first handler stays and this one is dropped. One
    // dispatch therefore gives 1 and not 101, and the count stays at 2.
    obj->addEventListener("ping", "buttonClick", [&](Event&) { a += 100; });  // kept: the first
    obj->addEventListener("ping", "other", [&](Event&) { ++b; });
    EXPECT_EQ(obj->listenerCount("ping"), 2u);
    Event e("ping");
    obj->dispatchEvent(e);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    obj->removeEventListener("ping", "buttonClick");
    EXPECT_FALSE(obj->hasListener("ping", "buttonClick"));
    Event again("ping");
    obj->dispatchEvent(again);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(DisplayTest, ListenerMayDropItsOwnObjectDuringTheDispatch) {
    auto stage = std::make_shared<Stage>();
    InputSystem input(*stage);
    auto screen = std::make_shared<Container>();
    screen->name = "screen";
    auto button = box("button", 0, 0, 50, 50);
    screen->addChild(button);
    stage->addChild(screen);
    // Watches the button without keeping it alive, so the end of the test can tell whether
    // anything still holds it.
    std::weak_ptr<DisplayObject> watch = button;
    bool screenHeard = false;
    button->addEventListener(EventType::CLICK, "close", [&](Event&) {
        // The handler takes the whole screen down and drops the last references.
        stage->removeChild(screen.get());
        screen->removeChildren();
        screen.reset();
    });
    screen->addEventListener(EventType::CLICK, "bubble", [&](Event&) { screenHeard = true; });
    // From now on the screen alone owns the button, so the handler's removal drops the last
    // reference outside the dispatch.
    button.reset();
    input.pointerDown(1, {10, 10}, true);
    input.pointerUp(1, {10, 10}, true);
    EXPECT_TRUE(screenHeard) << "the path is fixed when the dispatch starts";
    // The dispatch had to hold the objects on its path while it ran. Once pointerUp has returned,
    // neither it nor the input system may still hold the button.
    EXPECT_TRUE(watch.expired());
}

TEST_F(DisplayTest, ListenerRemovedDuringADispatchIsNotCalled) {
    auto obj = std::make_shared<DisplayObject>();
    int32_t second = 0;
    // Listeners run in the order they were added, so this one takes the second away after the
    // dispatch has begun but before its turn. The dispatch must look again before each call.
    obj->addEventListener("ping", "first",
                          [&](Event&) { obj->removeEventListener("ping", "second"); });
    obj->addEventListener("ping", "second", [&](Event&) { ++second; });
    Event e("ping");
    obj->dispatchEvent(e);
    EXPECT_EQ(second, 0);
}

TEST_F(DisplayTest, EnterFrameReachesEveryListenerOnTheListOrNot) {
    // The list is shared by the whole program, so the counts are compared with this start and not
    // with 0.
    size_t before = EnterFrame::count();
    auto stage = std::make_shared<Stage>();
    auto onList = std::make_shared<Container>();
    stage->addChild(onList);
    // This object has no parent and is on no stage; listening alone must be enough for the
    // broadcast to reach it.
    auto offList = std::make_shared<DisplayObject>();
    auto dropped = std::make_shared<DisplayObject>();
    std::vector<std::string> order;
    onList->addEventListener(EventType::ENTER_FRAME, "u", [&](Event&) {
        order.push_back("onList");
        // The object listens last, so it is destroyed before its turn. The broadcast must pass
        // over it without touching the dead object, and the count falls by one.
        dropped.reset();  // another listener's object goes away mid-broadcast
    });
    offList->addEventListener(EventType::ENTER_FRAME, "u",
                              [&](Event&) { order.push_back("offList"); });
    dropped->addEventListener(EventType::ENTER_FRAME, "u",
                              [&](Event&) { order.push_back("dropped"); });
    EXPECT_EQ(EnterFrame::count(), before + 3);

    EnterFrame::broadcast();
    EXPECT_EQ(order, (std::vector<std::string>{"onList", "offList"}));
    EXPECT_EQ(EnterFrame::count(), before + 2);

    order.clear();
    offList->removeEventListener(EventType::ENTER_FRAME, "u");
    EnterFrame::broadcast();
    EXPECT_EQ(order, (std::vector<std::string>{"onList"}));
    onList->removeAllListeners();
    // Both ways of removing a listener take the object off the shared list, and nothing is left
    // behind for later tests.
    EXPECT_EQ(EnterFrame::count(), before);
}

}  // namespace
