#pragma once
#include <cstdint>
#include <numbers>

// Numbers the whole game shares, each defined once.
namespace game {

// The design area: what every screen shows at least, in design units.
inline constexpr int32_t kDesignWidth = 700;
inline constexpr int32_t kDesignHeight = 525;

// Level units (the level container's own) per metre of the physics world.
inline constexpr int32_t kWorldScale = 30;
// The level container is drawn at this scale on the design area.
inline constexpr double kLevelScale = 2.6;

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Frames a second the game asks for whenever it runs.
inline constexpr int32_t kFrameRate = 30;

// Engine loops start a little in, past the fade-in of their recording, and repeat for good.
inline constexpr double kLoopOffsetMs = 80;
inline constexpr int32_t kLoopRepeats = 99999;

// Volumes, 1 is full.
inline constexpr double kMenuMusicVolume = 0.3;
inline constexpr double kGameMusicVolume = 0.2;
inline constexpr double kEngineVolume = 0.4;
inline constexpr double kIdleUnderAccVolume = 0.1;
inline constexpr double kClickVolume = 1;
inline constexpr double kStarsVolume = 1;
inline constexpr double kCrashVolume = 1;
inline constexpr double kColectVolume = 0.7;
inline constexpr double kNosVolume = 0.15;
inline constexpr double kChainVolume = 0.3;

}  // namespace game
