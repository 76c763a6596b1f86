#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/levelbot/SpeedPlan.h"

// What happened on one drive, frame by frame, and what a driver would take from a failed one:
// where the trouble began (the last time the truck left the ground before the worst crash, or
// before it stopped making way) and how fast it went there.
class DriveLog {
public:
    struct Sample {
        double x = 0;           // back wheel, metres
        double speed = 0;       // forward, m/s
        bool airborne = false;  // no wheel on the ground
        bool bothDown = false;  // both wheels on the ground
        double life = 10;
    };
    struct Trouble {
        double x = 0;      // where the truck took off into it
        double speed = 0;  // how fast it was going there
    };

    void add(const Sample& s) { samples_.push_back(s); }
    bool empty() const { return samples_.empty(); }

    // The first take-off after the truck last ran steadily on both wheels before the worst run
    // of lost lives, or before the last frame when the drive
    // ended with the truck stuck. `stuck`: the drive ran out of time.
    std::optional<Trouble> trouble(bool stuck) const;

private:
    size_t worstCrash() const;
    size_t lastProgress() const;
    Trouble takeOffBefore(size_t frame) const;

    std::vector<Sample> samples_;
};
