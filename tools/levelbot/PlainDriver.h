#pragma once
#include <cstdint>
#include <optional>
#include <random>

#include "tools/levelbot/KeyPad.h"

// A driver with no skill: the accelerator held all the way. It may press it again at a fixed
// period (a restart forgets the keys held through it), and, as a careless player, hold a tilt
// chosen at random (none, left or right) for a random 5 to 45 frames at a time. Its draws
// come from its own seed alone, so a seed's drive is the same on every run.
class PlainDriver {
public:
    struct Options {
        int64_t pressAgainEvery = 0;       // frames; 0: never
        std::optional<uint32_t> tiltSeed;  // none: no tilts
    };
    static constexpr int64_t kShortestTilt = 5;
    static constexpr int64_t kLongestTilt = 45;

    PlainDriver(engine::InputSystem& input, const Options& options);

    // One frame's keys; call before the frame is ticked, with the frame's number from 0.
    void drive(int64_t frame);
    void releaseKeys() { pad_.releaseAll(); }
    const KeyPad::Keys& keys() const { return pad_.held(); }

private:
    KeyPad pad_;
    Options options_;
    std::mt19937 dice_;
    KeyPad::Keys want_;
    int64_t nextTilt_ = 0;
};
