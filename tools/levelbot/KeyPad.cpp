/*
 * Turns the wanted state of the keys into input events, sending one only where it differs from
 * held_.
 */
#include "tools/levelbot/KeyPad.h"

#include "engine/display/Event.h"
#include "engine/input/InputSystem.h"

void KeyPad::hold(const Keys& want) {
    press(engine::Keys::UP, held_.up, want.up);
    press(engine::Keys::DOWN, held_.down, want.down);
    press(engine::Keys::LEFT, held_.left, want.left);
    press(engine::Keys::RIGHT, held_.right, want.right);
    press(engine::Keys::SPACE, held_.space, want.space);
}

// If up was not held, only the press is sent; either way up ends held.
void KeyPad::pressUpAgain() {
    press(engine::Keys::UP, held_.up, false);
    press(engine::Keys::UP, held_.up, true);
}

void KeyPad::press(uint32_t key, bool& held, bool want) {
    if (held == want) return;
    held = want;
    if (want)
        input_.keyDown(key);
    else
        input_.keyUp(key);
}
