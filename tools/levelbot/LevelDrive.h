#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/levelbot/SpeedPlan.h"

namespace engine {
class App;
}
class GameHarness;
class DrivingBot;
class DriveLog;

// One level driven from its start by the bot with one truck, through the real game loop, until
// the finish, a wreck or the end of the countdown. As a player would, the bot may practise:
// after a failed drive it takes a lesson from where the trouble began (slower there, or faster
// if slower did not help) and drives the level again from its start, a whole new run.
class LevelDrive {
public:
    struct Result {
        int32_t level = 0;
        int32_t truck = 0;
        bool won = false;       // the finish reached in time with no wreck
        double seconds = 0;     // time used: 90 less the countdown left
        int32_t livesLost = 0;  // roof hits on the way
        int32_t retries = 0;    // times the bot backed up to try again
        int32_t attempts = 0;   // drives it took, the won one included
        std::string failure;    // why not won: "wreck", "saw", "time" or "no run"
        double reachedX = 0;    // how far the truck got, metres
    };
    // Called after every frame of a drive with the frame's number and the bot.
    using Observer = std::function<void(int64_t, const DrivingBot&)>;

    // The game must stand at its title or later (the promotion panel exists).
    explicit LevelDrive(GameHarness& game);

    // Drives up to `attempts` times until one is won; the result of the last drive.
    Result run(int32_t level, int32_t truck, int32_t attempts = 1,
               const Observer& observer = nullptr);
    // Tells each failed drive and the lesson taken from it on stdout.
    void setVerbose(bool on) { verbose_ = on; }
    // Has the bot keep a note of each frame for the observer (DrivingBot::note).
    void setNotes(bool on) { notes_ = on; }
    // Drives once with the lessons given (those a run() ended with).
    Result once(int32_t level, int32_t truck, std::vector<SpeedPlan::Lesson> lessons,
                const Observer& observer = nullptr);
    // Starts each drive at a frame count that is a multiple of n, so that a drive's countdown
    // does not hang on the drives before it: the virtual clock's steps (33, 33, 34 ms) repeat
    // every three frames. 1: at once.
    void setFrameAlignment(int64_t n) { alignment_ = n; }
    // After a won drive, runs this many frames more for the observer: the end delay before
    // the results, in which the truck rolls on past the finish (fewer if a wreck in it
    // restarts the level).
    void setRunOut(int64_t frames) { runOut_ = frames; }
    // The lessons the last run() ended with.
    const std::vector<SpeedPlan::Lesson>& lessons() const { return lessons_; }

private:
    Result drive(int32_t level, int32_t truck, const Observer& observer, DriveLog& log);
    void learn(double x, double speed);

    engine::App& app_;
    GameHarness& game_;
    std::vector<SpeedPlan::Lesson> lessons_;
    std::vector<int32_t> tries_;  // per lesson: how often it was revised
    bool verbose_ = false;
    bool notes_ = false;
    int64_t alignment_ = 1;
    int64_t runOut_ = 0;
};
