#pragma once

#include <vector>

#include "tools/levelart/SpotFinder.h"

namespace levelart {

// How high a truck can fly over each stretch of a level: from every point of the ground it may
// leave along the slope there at up to a given speed and fly a parabola until it meets the
// ground again. Sampled every quarter metre; y down, so the envelope holds the smallest y the
// wheels reach (NaN where nothing flies).
class FlightEnvelope {
public:
    FlightEnvelope(const SpotFinder& spots, double left, double right, double speed,
                   double gravity);

    // The highest the wheels get over [x0, x1]; NaN if no flight passes there.
    double highestOver(double x0, double x1) const;

    static constexpr double kStep = 0.25;  // metres
    static constexpr double kReach = 60;   // no flight goes further than this

private:
    void fly(double x0, double speed, double gravity);
    size_t index(double x) const;

    const SpotFinder& spots_;
    double left_;
    std::vector<double> highest_;
};

}  // namespace levelart
