#pragma once
#include <cstdint>
#include <deque>
#include <string>

class DrivingBot;

// Prints what happens on a drive, for finding out why one goes wrong: at its start the truck's
// figures and the speed plan's bands (and, asked for, the flights from one point at every
// speed); then a line every few frames, or only the two seconds before each life lost.
class DriveTrace {
public:
    struct Options {
        int64_t every = 15;       // frames between lines
        bool lossesOnly = false;  // only the lines before a life lost
        double flightsAt = -1;    // x of the point whose flights to print; < 0: none
    };

    explicit DriveTrace(const Options& options) : options_(options) {}

    // The LevelDrive observer.
    void frame(int64_t frame, const DrivingBot& bot);

private:
    void start(const DrivingBot& bot);
    static std::string line(int64_t frame, const DrivingBot& bot);

    Options options_;
    std::deque<std::string> recent_;
    double lastLife_ = 10;
};
