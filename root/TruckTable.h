#pragma once
#include <array>
#include <cstdint>
#include <string>

// The two accelerating engine loops: "Acc" (the root's accSnd) and the heavier "Tank" (accSnd2).
enum class EngineLoop { Acc, Tank };

// The trucks, each in one row: its art, its numbers and when it unlocks. The game's lists
// (playerSpeed, playerWheels, pretMasini, ownedCars) are filled from here in one place, the
// truck's rig reads its row, and the engine sounds follow the row's loop. A new truck is a new
// row and its art.
struct TruckSpec {
    const char* layout;     // the rig's layout clip (never shown)
    const char* chassis;    // the chassis art; frame 2 is the wreck
    const char* frontArm;   // the front suspension arm
    const char* backArm;    // the back suspension arm
    int32_t wheelFrame;     // the frame of WheelFront and WheelBack that shows its wheels
    double topSpeed;        // the wheels' spin at full throttle, radians a second
    double wheels;          // wheels on the ground
    EngineLoop engineLoop;  // the sound of the accelerating engine
    double unlockLevel;     // the highest unlocked level at which it unlocks
};

class TruckTable {
public:
    static constexpr int32_t kCount = 5;

    static const std::array<TruckSpec, kCount>& all();
    // The row of truck `type`; a number outside 0..kCount - 1 (or not a number) reads as truck 0.
    static const TruckSpec& of(double type);
};
