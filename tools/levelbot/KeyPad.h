#pragma once
#include <cstdint>

namespace engine {
class InputSystem;
}

// The five keys a player drives with (up, down, left, right, space): which are held, and a
// press or release sent to the game only when a key changes.
class KeyPad {
public:
    struct Keys {
        bool up = false, down = false, left = false, right = false, space = false;
    };

    explicit KeyPad(engine::InputSystem& input) : input_(input) {}

    // Presses the keys wanted that are up and releases the held ones not wanted.
    void hold(const Keys& want);
    void releaseAll() { hold(Keys{}); }
    // Lets go of the accelerator and presses it again at once, as a player does after a restart
    // (which forgets the keys held through it).
    void pressUpAgain();
    const Keys& held() const { return held_; }

private:
    void press(uint32_t key, bool& held, bool want);

    engine::InputSystem& input_;
    Keys held_;
};
