#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tools/levelbot/PlainDriver.h"
#include "tools/levelbot/RollWatch.h"

class GameHarness;

// One level driven by a PlainDriver through the real game loop. A wreck restarts the level as
// the game does (after its end delay) and the driver goes on, up to a number of tries; the
// drive ends at the finish, at the end of the clock or after the last try's wreck.
class PlainDrive {
public:
    struct Result {
        bool won = false;
        double seconds = 0;     // of the won try: 90 less the countdown left
        int32_t tries = 0;      // runs started, the won one included
        int32_t livesLost = 0;  // in the last try
        std::string failure;    // why not won: "wreck", "saw", "time" or "no run"
        RollWatch::Summary rolls;
    };

    // Called after every frame of the drive, with the frame's number from 0 (a restart does not
    // start the count again).
    using Observer = std::function<void(int64_t)>;

    explicit PlainDrive(GameHarness& game) : game_(game) {}

    Result run(int32_t level, int32_t truck, const PlainDriver::Options& driver, int32_t tries,
               const Observer& observer = nullptr);

private:
    GameHarness& game_;
};
