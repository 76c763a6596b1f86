/*
 * Maps SDL keys to game keys with a stateless switch; SdlFrontEnd::handle drops the keys that give
 * nothing.
 */
#include "engine/sdl/SdlKeys.h"

#include <SDL_keycode.h>

#include "engine/display/Event.h"

namespace engine {

std::optional<uint32_t> keyCodeFromSdl(int32_t sdlKeycode) {
    switch (sdlKeycode) {
        case SDLK_LEFT:
            return Keys::LEFT;
        case SDLK_RIGHT:
            return Keys::RIGHT;
        case SDLK_UP:
            return Keys::UP;
        case SDLK_DOWN:
            return Keys::DOWN;
        case SDLK_SPACE:
            return Keys::SPACE;
        // Both Ctrl keys are one key to the game, which cannot tell left from right.
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Keys::CONTROL;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Keys::BACK;
        default:
            return std::nullopt;
    }
}

}  // namespace engine
