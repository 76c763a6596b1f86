#pragma once
#include <memory>
#include <string>

namespace engine {
class MovieClip;
struct KeyboardEvent;
}  // namespace engine
class LevelRun;
class Main;
class ViewportScroll;

// The game's root made alone, with none of the boot's steps, for tests of its handlers on a
// stage and services of their own. It measures the screen when it is made, as the app's does.
class BareRoot {
public:
    BareRoot();
    ~BareRoot();
    BareRoot(const BareRoot&) = delete;
    BareRoot& operator=(const BareRoot&) = delete;

    // The root as a clip, to put on a stage; its screens are its children.
    std::shared_ptr<engine::MovieClip> clip() const;
    // Opens the library symbol `symbol` as a screen on top of the root's others.
    std::shared_ptr<engine::MovieClip> open(const std::string& symbol);
    void clearScreens();

    // A level run of its own with this gravity, as a level start makes it, for the handlers.
    LevelRun& startRun(double gravity);
    LevelRun* run() const;

    // The handlers a level start hooks: the stage's keys and the camera's scroll.
    void keyPressed_handler(engine::KeyboardEvent& e);
    void keyReleased_handler(engine::KeyboardEvent& e);
    void onScroll(ViewportScroll& e);
    // The keys the root keeps to itself (the four directions are shared).
    bool& spacePress();
    bool& controlPress();

private:
    std::shared_ptr<Main> main_;
};
