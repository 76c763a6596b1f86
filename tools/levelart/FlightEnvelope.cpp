/*
 * Works out the envelope once, in the constructor, by flying from sample points along the level
 * and keeping the smallest y seen in each cell. Later queries only scan those cells.
 */
#include "tools/levelart/FlightEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace levelart {

FlightEnvelope::FlightEnvelope(const SpotFinder& spots, double left, double right, double speed,
                               double gravity)
    : spots_(spots), left_(left) {
    // One more sample than steps, so both ends are covered: 10 metres give 41. Even an empty range
    // gets two.
    const size_t n = static_cast<size_t>(std::max(1.0, std::ceil((right - left) / kStep))) + 1;
    highest_.assign(n, std::numeric_limits<double>::quiet_NaN());
    for (size_t i = 0; i < n; ++i) fly(left + static_cast<double>(i) * kStep, speed, gravity);
}

size_t FlightEnvelope::index(double x) const {
    const double i = std::round((x - left_) / kStep);
    // Positions outside the level fall to the nearest end cell rather than out of the array.
    return static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(highest_.size() - 1)));
}

// One flight from the ground at x0, leaving along the slope there.
void FlightEnvelope::fly(double x0, double speed, double gravity) {
    const double y0 = spots_.topAt(x0);
    const double before = spots_.topAt(x0 - kStep);
    if (std::isnan(y0) || std::isnan(before)) return;
    // The slope is taken from the quarter metre behind the take-off point. Ground that rises 0.25
    // over it gives 45 degrees, so vx and up are each about 0.71 of the speed.
    const double angle = std::atan2(before - y0, kStep);  // rising ground: positive
    const double vx = speed * std::cos(angle);
    const double up = speed * std::sin(angle);
    if (vx <= 0) return;
    // Stepping by distance rather than time visits neighbouring cells in turn, with none skipped
    // at high speed.
    for (double d = kStep; d <= kReach; d += kStep) {
        const double t = d / vx;
        const double y = y0 - (up * t - gravity * t * t / 2);
        const double x = x0 + d;
        const double ground = spots_.topAt(x);
        // Where there is no ground the flight carries on, so gaps can be crossed.
        if (!std::isnan(ground) && y >= ground) return;  // landed
        if (x > left_ + kStep * static_cast<double>(highest_.size())) return;
        double& h = highest_[index(x)];
        if (std::isnan(h) || y < h) h = y;
    }
}

double FlightEnvelope::highestOver(double x0, double x1) const {
    double best = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = index(x0); i <= index(x1); ++i) {
        if (!std::isnan(highest_[i]) && (std::isnan(best) || highest_[i] < best))
            best = highest_[i];
    }
    return best;
}

}  // namespace levelart
