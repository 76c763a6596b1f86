#pragma once
#include <cstdint>
#include <optional>

namespace engine {

// The game's key code (Keys in engine/display/Event.h) for an SDL key, or nothing for a key the
// game does not read. The system back key (Android's) and Escape both give BACK.
std::optional<uint32_t> keyCodeFromSdl(int32_t sdlKeycode);

}  // namespace engine
