#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The report on how the levels play: the bot's winning times and lives lost by level and
// truck; what holding the accelerator alone does; how careless drives fare; and what the
// careless drives' rolls cost. Every drive runs in a game of its own process's (see ForkPool)
// and starts at the same step of the virtual clock, so the report is the same on every run.
class SurveyReport {
public:
    static constexpr int32_t kCarelessSeeds = 20;
    static constexpr int32_t kThrottleTries = 5;
    static constexpr int64_t kPressAgainFrames = 45;  // 1.5 s
    static constexpr int32_t kBotAttempts = 8;

    // Prints the report on stdout; returns false if a drive could not be made.
    static bool print(int32_t workers);

    // What one job measured, as text between the worker and the report.
    struct Job {
        enum class Kind { Bot, Throttle, Careless } kind = Kind::Bot;
        int32_t level = 1;
        int32_t truck = 0;
    };
    static std::vector<Job> jobs();
    static std::string runJob(const Job& job, class GameHarness& game);
    // Each careless drive has a seed of its own, the same on every run.
    static uint32_t carelessSeed(int32_t level, int32_t truck, int32_t n);
    // The newest truck a player has at a level: the last one its unlock level has reached.
    static int32_t newestTruck(int32_t level);
};
