/*
 * Keeps one record for each pointer that is down and turns its press, moves and release into
 * touch, mouse, click and swipe events. pointerDown creates the record, pointerMove updates it,
 * and pointerUp or releaseAll removes it before endTouch sends the closing events. Listeners may
 * press, release or remove objects during a dispatch, so a record is copied and its table entry
 * settled before its own events go out, and reachability is tested again between events.
 */
#include "engine/input/InputSystem.h"

#include <cmath>
#include <limits>

#include "engine/display/Event.h"
#include "engine/display/Stage.h"
#include "engine/time/Clock.h"

namespace engine {

InputSystem::InputSystem(Stage& stage) : stage_(stage) {}

InputSystem::~InputSystem() = default;

int32_t InputSystem::nextTouchId() {
    // Ids count up from 1; past the largest they start again at 1, skipping any still down.
    do {
        lastId_ = lastId_ == std::numeric_limits<int32_t>::max() ? 1 : lastId_ + 1;
    } while (idsDown_.count(lastId_) > 0);
    return lastId_;
}

void InputSystem::remember(DeviceKey key, const Touch& t) {
    touches_[key] = t;
    idsDown_.insert(t.id);
    hold(t);
}

void InputSystem::forget(std::map<DeviceKey, Touch>::iterator it) {
    // touches_, idsDown_ and the hold counts change together here and in remember. The table entry
    // goes last because the two steps before it still read through the iterator.
    letGo(it->second);
    idsDown_.erase(it->second.id);
    touches_.erase(it);
}

DisplayObject& InputSystem::targetAt(Point p) {
    DisplayObject* hit = stage_.hitTarget(p);
    return hit ? *hit : stage_;
}

bool InputSystem::reachable(const DisplayObject& obj) const {
    return &obj == &stage_ || obj.stage() == &stage_;
}

DisplayObject* InputSystem::buttonOf(DisplayObject& target) {
    // Starts at the target itself, so the innermost button wins when buttons are nested.
    for (DisplayObject* o = &target; o; o = o->parent())
        if (o->buttonMode) return o;
    return nullptr;
}

void InputSystem::followButton(Touch& t, Point p) {
    auto button = t.button.lock();
    if (!button) return;
    // Compares the buttons, not the objects hit, so sliding from one child of a button to another
    // still counts as being on it.
    const bool on = buttonOf(targetAt(p)) == button.get();
    if (on == t.onButton) return;
    // hold and letGo act only while onButton is true, so letGo must run before the flag changes
    // and hold after it: leaving the button only lets go, returning only holds. The record must be
    // the one in the table, or a later release would count from an old flag.
    letGo(t);
    t.onButton = on;
    hold(t);
}

// A button looks pressed while any touch holds it with the pointer on it: each button counts
// its holds, so thousands of touches cost no walk over all of them.
void InputSystem::hold(const Touch& t) {
    if (!t.onButton) return;
    // With two fingers on a button the count goes 0, 1, 2 and only the first step sets it pressed;
    // in letGo only the step from 1 to 0 clears it. The map orders its keys by ownership, so the
    // entry can still be found and erased after the button is destroyed.
    if (pressed_[t.button]++ > 0) return;
    if (auto button = t.button.lock()) button->setPressed(true);
}

void InputSystem::letGo(const Touch& t) {
    if (!t.onButton) return;
    auto it = pressed_.find(t.button);
    if (it == pressed_.end() || --it->second > 0) return;
    if (auto button = it->first.lock()) button->setPressed(false);
    pressed_.erase(it);
}

bool InputSystem::pressedOn(const Touch& t, const DisplayObject& obj) const {
    if (t.pressObj != &obj) return false;
    // The address alone could belong to a new object made where a destroyed one stood.
    return &obj == &stage_ || !t.pressKeep.expired();
}

void InputSystem::pointerDown(int64_t deviceTouchId, Point p, bool isMouse,
                              bool syntheticFromTouch) {
    // Only new presses are refused while inactive. Moves and releases still pass, so touches
    // already down can finish.
    if (syntheticFromTouch || !active_) return;
    DeviceKey key = keyOf(deviceTouchId, isMouse);
    if (auto it = touches_.find(key); it != touches_.end()) {
        // A second press with no release between: the release was lost, so end that touch first.
        Touch lost = it->second;
        forget(it);
        endTouch(lost, lost.last, false);
    }
    // Looked up after the lost touch has ended, since its listeners may have changed the display
    // list.
    DisplayObject& target = targetAt(p);
    auto keep = target.weak_from_this().lock();
    Touch t;
    t.id = nextTouchId();
    t.start = t.last = p;
    t.startMs = Clock::now();
    t.pressObj = &target;
    t.pressKeep = keep;
    t.began = mode_ == InputMode::TouchPoint;
    if (DisplayObject* button = buttonOf(target)) {
        t.button = button->weak_from_this();
        t.onButton = true;
    }
    // Recorded before any event is sent, so a listener already finds the touch through touchIdOf
    // and can end it with releaseAll.
    remember(key, t);
    if (t.began) sendTouch(EventType::TOUCH_BEGIN, t.id, p, target);
    // A TOUCH_BEGIN listener may have taken the target off the stage; then no MOUSE_DOWN is sent.
    // keep holds the object alive for this test.
    if (reachable(target)) sendMouse(EventType::MOUSE_DOWN, target, p);
}

void InputSystem::pointerMove(int64_t deviceTouchId, Point p, bool isMouse,
                              bool syntheticFromTouch) {
    if (syntheticFromTouch) return;
    auto it = touches_.find(keyOf(deviceTouchId, isMouse));
    if (it == touches_.end()) return;  // the mouse moving with no button down
    // The last point and the button state are updated in both modes; only TOUCH_MOVE depends on
    // the mode. releaseAll later ends the touch at this point.
    it->second.last = p;
    followButton(it->second, p);
    Touch t = it->second;
    if (!t.began || mode_ != InputMode::TouchPoint) return;
    DisplayObject& target = targetAt(p);
    auto keep = target.weak_from_this().lock();
    sendTouch(EventType::TOUCH_MOVE, t.id, p, target);
}

void InputSystem::pointerUp(int64_t deviceTouchId, Point p, bool isMouse, bool syntheticFromTouch) {
    if (syntheticFromTouch) return;
    auto it = touches_.find(keyOf(deviceTouchId, isMouse));
    if (it == touches_.end()) return;
    Touch t = it->second;
    forget(it);
    endTouch(t, p, true);
}

void InputSystem::releaseAll() {
    // The table is emptied first, so listeners see no touch down and a press they cause is not
    // lost. All holds are dropped before the first event goes out.
    auto all = std::move(touches_);
    touches_.clear();
    idsDown_.clear();
    for (auto& [key, t] : all) letGo(t);
    for (auto& [key, t] : all) endTouch(t, t.last, false);
}

void InputSystem::endTouch(const Touch& t, Point p, bool released) {
    DisplayObject& target = targetAt(p);
    auto keep = target.weak_from_this().lock();
    std::optional<int32_t> swipeDir;
    // Decided before any event is sent, because a listener could switch the mode or use up the
    // time allowed for a swipe.
    if (released && mode_ == InputMode::Gesture) swipeDir = swipeDirection(t, p);
    // A touch that began as a touch point ends as one, even if the mode changed meanwhile, so
    // nothing that holds its id is left holding it.
    if (t.began) sendTouch(EventType::TOUCH_END, t.id, p, target);
    if (!released || !reachable(target)) return;
    sendMouse(EventType::MOUSE_UP, target, p);
    // A swipe takes the place of the click. It goes to the stage when the object first pressed is
    // gone or no longer on it.
    if (swipeDir) {
        auto start = t.pressKeep.lock();
        bool startThere = start && reachable(*start);
        sendSwipe(*swipeDir, startThere ? *start : static_cast<DisplayObject&>(stage_));
        return;
    }
    if (pressedOn(t, target) && reachable(target)) sendMouse(EventType::CLICK, target, p);
}

std::optional<int32_t> InputSystem::swipeDirection(const Touch& t, Point end) const {
    double dx = end.x - t.start.x, dy = end.y - t.start.y;
    if (Clock::now() - t.startMs > kSwipeMaxMs) return std::nullopt;
    // Example: 80 across and 30 down passes, as 80 is at least 60 and at least 2 * 30; 80 across
    // and 50 down fails against 100. A stroke of exactly 1000 ms still counts.
    if (std::abs(dx) < kSwipeMinTravel || std::abs(dx) < kSwipeMinRatio * std::abs(dy))
        return std::nullopt;
    return dx > 0 ? 1 : -1;
}

void InputSystem::sendTouch(const std::string& type, int32_t id, Point p, DisplayObject& target) {
    TouchEvent e(type, id, p.x, p.y);
    target.dispatchEvent(e);
}

void InputSystem::sendMouse(const std::string& type, DisplayObject& target, Point p) {
    MouseEvent e(type, p.x, p.y);
    target.dispatchEvent(e);
}

void InputSystem::sendSwipe(int32_t offsetX, DisplayObject& target) {
    auto keep = target.weak_from_this().lock();
    GestureEvent e(EventType::GESTURE_SWIPE, offsetX, 0);
    target.dispatchEvent(e);
}

bool InputSystem::swipe(int32_t offsetX, std::optional<Point> at) {
    if (mode_ != InputMode::Gesture || !active_) return false;
    sendSwipe(offsetX, at ? targetAt(*at) : static_cast<DisplayObject&>(stage_));
    return true;
}

bool InputSystem::keyDown(uint32_t keyCode) {
    return active_ && sendKey(EventType::KEY_DOWN, keyCode);
}

bool InputSystem::keyUp(uint32_t keyCode) { return sendKey(EventType::KEY_UP, keyCode); }

bool InputSystem::sendKey(const std::string& type, uint32_t keyCode) {
    DisplayObject* focus = stage_.focus();
    // Focus on an object no longer on this stage falls back to the stage.
    DisplayObject& target = focus && reachable(*focus) ? *focus : stage_;
    auto keep = target.weak_from_this().lock();
    KeyboardEvent e(type, keyCode);
    // dispatchEvent returns false when a listener prevented the default, so the result is inverted
    // to report the key as taken.
    return !target.dispatchEvent(e);
}

int32_t InputSystem::touchIdOf(int64_t deviceTouchId, bool isMouse) const {
    auto it = touches_.find(keyOf(deviceTouchId, isMouse));
    return it == touches_.end() ? 0 : it->second.id;
}

}  // namespace engine
