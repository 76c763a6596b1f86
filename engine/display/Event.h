/*
 * Defines the events that listeners receive: type names, a base event with its routing state, and
 * kinds that carry extra data. A dispatcher fills in the targets, and listeners answer through the
 * stop and prevent calls, whose flags the dispatcher reads between steps. Mouse, touch, key and
 * gesture events bubble to ancestors, while progress events do not. Handlers are given a plain
 * Event&, so one that needs the extra fields has to cast to the matching kind.
 */
#pragma once
#include <cstdint>
#include <string>

namespace engine {

class EventDispatcher;

// Event type names used across the engine and the game.
namespace EventType {
// Being inline, each name is one string shared by the whole program, however many sources include
// this header. Listeners are matched by comparing the text.
inline const std::string CLICK = "click";
inline const std::string MOUSE_DOWN = "mouseDown";
inline const std::string MOUSE_UP = "mouseUp";
inline const std::string ENTER_FRAME = "enterFrame";
inline const std::string ADDED_TO_STAGE = "addedToStage";
inline const std::string REMOVED_FROM_STAGE = "removedFromStage";
inline const std::string TOUCH_BEGIN = "touchBegin";
inline const std::string TOUCH_MOVE = "touchMove";
inline const std::string TOUCH_END = "touchEnd";
inline const std::string KEY_DOWN = "keyDown";
inline const std::string KEY_UP = "keyUp";
inline const std::string GESTURE_SWIPE = "gestureSwipe";
inline const std::string ACTIVATE = "activate";
inline const std::string DEACTIVATE = "deactivate";
inline const std::string NETWORK_CHANGE = "networkChange";
inline const std::string COMPLETE = "complete";
inline const std::string IO_ERROR = "ioError";
inline const std::string TIMER = "timer";
inline const std::string TIMER_COMPLETE = "timerComplete";
inline const std::string PROGRESS = "progress";
}  // namespace EventType

struct Event {
    explicit Event(std::string t, bool bubbles = false) : type(std::move(t)), bubbles(bubbles) {}
    virtual ~Event() = default;

    std::string type;
    bool bubbles = false;
    // Set by the first dispatch and left alone if already filled in, so it names where the event
    // started. Neither target pointer owns its object.
    EventDispatcher* target = nullptr;
    // Changes at each step of the path to the object whose listeners are running.
    EventDispatcher* currentTarget = nullptr;

    void stopPropagation() { propagationStopped = true; }
    // Sets both flags because they end different loops: immediateStopped ends the current object's
    // listeners, propagationStopped ends the walk to its ancestors.
    void stopImmediatePropagation() { propagationStopped = immediateStopped = true; }
    // Stops no listener; it only makes dispatchEvent return false to the sender.
    void preventDefault() { defaultPrevented = true; }

    // Dispatching does not clear these flags, so an event sent again still carries the earlier
    // answers.
    bool propagationStopped = false;
    bool immediateStopped = false;
    bool defaultPrevented = false;
};

struct MouseEvent : Event {
    MouseEvent(std::string t, double sx, double sy)
        : Event(std::move(t), true), stageX(sx), stageY(sy) {}
    double stageX = 0;
    double stageY = 0;
};

struct TouchEvent : Event {
    TouchEvent(std::string t, int32_t id, double sx, double sy)
        : Event(std::move(t), true), touchPointID(id), stageX(sx), stageY(sy) {}
    int32_t touchPointID = 0;
    double stageX = 0;
    double stageY = 0;
};

// Key codes of the keys the game reads; the same numbers the phone platform uses.
namespace Keys {
inline constexpr uint32_t BACK = 16777238;
inline constexpr uint32_t SPACE = 32;
inline constexpr uint32_t CONTROL = 17;
inline constexpr uint32_t LEFT = 37;
inline constexpr uint32_t UP = 38;
inline constexpr uint32_t RIGHT = 39;
inline constexpr uint32_t DOWN = 40;
}  // namespace Keys

struct KeyboardEvent : Event {
    KeyboardEvent(std::string t, uint32_t code) : Event(std::move(t), true), keyCode(code) {}
    uint32_t keyCode = 0;
};

struct GestureEvent : Event {
    GestureEvent(std::string t, int32_t ox, int32_t oy)
        : Event(std::move(t), true), offsetX(ox), offsetY(oy) {}
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// Takes no type, since it is fixed to PROGRESS, and only the object it is dispatched on hears it.
struct ProgressEvent : Event {
    ProgressEvent(double loaded, double total)
        : Event(EventType::PROGRESS), bytesLoaded(loaded), bytesTotal(total) {}
    double bytesLoaded = 0;
    double bytesTotal = 0;
};

}  // namespace engine
