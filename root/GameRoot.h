#pragma once
#include <limits>
#include <vector>

namespace engine {
class DisplayObject;
struct Event;
struct GestureEvent;
}  // namespace engine

// The root of the game as the screens see it: the progress they show and the operations they
// call. The root implements it; a screen finds it among its display ancestors.
class GameRoot {
public:
    virtual ~GameRoot() = default;

    // Levels 1 to selectableLevel are open; trucks 0 to selectableCar - 1 are unlocked.
    double selectableLevel = std::numeric_limits<double>::quiet_NaN();
    double selectableCar = std::numeric_limits<double>::quiet_NaN();
    // One entry per truck, 1 once it has been in view unlocked; nothing reads it.
    std::vector<double> ownedCars;

    // Clears the screens and starts a level run of `level` (or shows the no-internet screen).
    virtual void playGame(double level) = 0;
    // The menus' one click handler: what a button does is decided by its instance name.
    virtual void buttonClick(engine::Event& e) = 0;
    // The no-internet screen's way back to the menu.
    virtual void buttonClickNoInternet(engine::Event& e) = 0;
    // Opens the pause screen, or leaves it (its resume button).
    virtual void doPause() = 0;
    // A swipe on the options panel's sound switch.
    virtual void onSwipeSound(engine::GestureEvent& e) = 0;

    // The nearest display ancestor of `object` (itself included) that is the game's root, or
    // nullptr when it is on no root's display list.
    static GameRoot* of(const engine::DisplayObject& object);
};
