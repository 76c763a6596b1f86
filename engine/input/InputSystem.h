#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/Geometry.h"

namespace engine {

class DisplayObject;
class Stage;

// How touches reach the game: as touch points (driving) or as swipe gestures (the selection
// screens). One mode at a time; the screens switch it and nothing switches it back.
enum class InputMode { TouchPoint, Gesture };

// Turns raw pointer and key input (points already in design units) into display-list events.
//
// Pointers: every device touch, and the mouse, is one touch point while it is down, with an id
// of its own (1, 2, 3...; never 0, which the game keeps for "no touch"). The mouse counts as one
// touch whatever device id it comes with. Mouse events that the system makes up for a real
// touch must be dropped by the caller or passed with syntheticFromTouch set: they would make
// every finger count twice.
//
// Each press goes to the topmost object under the point that takes clicks (else the stage),
// bubbling: touchBegin / touchMove / touchEnd in touch-point mode, mouseDown / mouseUp in both
// modes, and a click when the press and the release land on the same object. In gesture mode a
// quick horizontal stroke is a swipe instead: a gestureSwipe (offsetX +1 right, -1 left) to the
// object under its start, bubbling to the stage, and no click.
//
// A press whose target is a button (buttonMode) or lies inside one holds that button pressed
// while the pointer stays on it, until the release; the renderer draws it pressed.
//
// Keys go to the stage's focus object, bubbling, or to the stage when nothing has focus.
//
// An app in the background gets no new input, as on a phone: while it is inactive no press, key
// down or swipe reaches the stage (a window with no focus still sees the mouse). What was down
// when it went inactive is ended by releaseAll, and key releases still pass, so nothing stays
// held.
class InputSystem {
public:
    // A stroke is a swipe when it travels at least this far across, at least this many times
    // further across than up or down, within this time.
    static constexpr double kSwipeMinTravel = 60;
    static constexpr double kSwipeMinRatio = 2;
    static constexpr int64_t kSwipeMaxMs = 1000;

    explicit InputSystem(Stage& stage);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void setMode(InputMode mode) { mode_ = mode; }
    InputMode mode() const { return mode_; }

    void setActive(bool active) { active_ = active; }
    bool active() const { return active_; }

    void pointerDown(int64_t deviceTouchId, Point p, bool isMouse, bool syntheticFromTouch = false);
    void pointerMove(int64_t deviceTouchId, Point p, bool isMouse, bool syntheticFromTouch = false);
    void pointerUp(int64_t deviceTouchId, Point p, bool isMouse, bool syntheticFromTouch = false);

    // Ends every touch still down (touchEnd at its last point, no click), for when the window
    // loses the pointer and the releases may never come.
    void releaseAll();

    // Returns true when a listener called preventDefault: the key was taken (the back key does
    // nothing more then).
    bool keyDown(uint32_t keyCode);
    bool keyUp(uint32_t keyCode);

    // A swipe as if a finger had made one, at `at` (stage point) or anywhere. Only in gesture
    // mode and while active; returns whether it was sent.
    bool swipe(int32_t offsetX, std::optional<Point> at = std::nullopt);

    // The touch id a device touch (or the mouse) holds while it is down; 0 when it is up.
    int32_t touchIdOf(int64_t deviceTouchId, bool isMouse) const;
    size_t activeTouches() const { return touches_.size(); }

private:
    struct Touch {
        int32_t id = 0;
        Point start;
        Point last;
        int64_t startMs = 0;
        // What the press landed on, for the click test and the swipe's target.
        const DisplayObject* pressObj = nullptr;
        std::weak_ptr<DisplayObject> pressKeep;
        bool began = false;                   // touchBegin was sent (touch-point mode at the press)
        std::weak_ptr<DisplayObject> button;  // the button the press landed on, if any
        bool onButton = false;                // the pointer is still on it
    };
    // The mouse is one touch whatever device id it reports.
    using DeviceKey = std::pair<bool, int64_t>;
    static DeviceKey keyOf(int64_t deviceTouchId, bool isMouse) {
        return {isMouse, isMouse ? 0 : deviceTouchId};
    }

    int32_t nextTouchId();
    void remember(DeviceKey key, const Touch& t);
    void forget(std::map<DeviceKey, Touch>::iterator it);
    DisplayObject& targetAt(Point p);
    bool reachable(const DisplayObject& obj) const;
    static DisplayObject* buttonOf(DisplayObject& target);
    void followButton(Touch& t, Point p);
    void hold(const Touch& t);
    void letGo(const Touch& t);
    bool pressedOn(const Touch& t, const DisplayObject& obj) const;
    void endTouch(const Touch& t, Point p, bool released);
    std::optional<int32_t> swipeDirection(const Touch& t, Point end) const;
    void sendTouch(const std::string& type, int32_t id, Point p, DisplayObject& target);
    void sendMouse(const std::string& type, DisplayObject& target, Point p);
    void sendSwipe(int32_t offsetX, DisplayObject& target);
    bool sendKey(const std::string& type, uint32_t keyCode);

    Stage& stage_;
    InputMode mode_ = InputMode::TouchPoint;
    bool active_ = true;
    std::map<DeviceKey, Touch> touches_;
    std::set<int32_t> idsDown_;  // the ids of touches_, so a new id is found without a walk
    // Buttons drawn pressed now, with how many touches hold each.
    std::map<std::weak_ptr<DisplayObject>, int32_t, std::owner_less<>> pressed_;
    int32_t lastId_ = 0;
};

}  // namespace engine
