#include "code/Main.h"

namespace {
// The flag a key drives, or nullptr for keys that drive none.
bool* flagOf(Main& main, uint32_t keyCode) {
    switch (keyCode) {
        case engine::Keys::UP:
            return &Main::isUp;
        case engine::Keys::DOWN:
            return &Main::isDown;
        case engine::Keys::RIGHT:
            return &Main::isRight;
        case engine::Keys::LEFT:
            return &Main::isLeft;
        case engine::Keys::SPACE:
            return &main.spacePress;
        case engine::Keys::CONTROL:
            return &main.controlPress;
        default:
            return nullptr;
    }
}
}  // namespace

void Main::keyPressed_handler(engine::KeyboardEvent& e) {
    if (bool* flag = flagOf(*this, e.keyCode)) *flag = true;
    // Any key starts the run, as a pedal does.
    if (!gameStarted) gameStarted = true;
}

void Main::keyReleased_handler(engine::KeyboardEvent& e) {
    if (bool* flag = flagOf(*this, e.keyCode)) *flag = false;
}
