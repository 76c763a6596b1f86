/*
 * Walks the sampled ground line once from left to right and records each lip and opening, skipping
 * past each one found, so the list is ordered by x as next() needs.
 */
#include "tools/levelbot/RoadAhead.h"

#include <cmath>

#include "tools/levelbot/GroundScan.h"

namespace {
// A fall this steep over one sample is a lip, not a slope.
constexpr double kLipFall = 0.25;
}  // namespace

RoadAhead::RoadAhead(const GroundScan& scan) {
    const double step = GroundScan::kStep;
    for (double x = scan.leftX() + 1; x < scan.rightX() - 1; x += step) {
        auto here = scan.top(x);
        if (!here) continue;
        auto after = scan.top(x + step);
        if (!after) {
            double end = x + step;
            while (end < scan.rightX() && !scan.top(end)) end += step;
            auto landing = scan.top(end);
            features_.push_back({Kind::Opening, x, landing ? *landing - *here : 99, end - x});
            // The loop adds a step, so the walk resumes on the far edge: a hole from 12.0 to 14.0
            // sets 13.9.
            x = end - step;
            continue;
        }
        if (*after - *here < kLipFall) continue;
        // The ground below the lip: where the fall ends.
        double low = *after;
        double end = x + step;
        for (double probe = end; probe < x + 1.5; probe += step) {
            auto y = scan.top(probe);
            if (!y || *y < low) break;
            low = *y;
            end = probe;
        }
        // Ground at 2.0, then 2.3, 2.5 and 2.4 gives one drop of 0.5, because the probe stops
        // where it rises.
        features_.push_back({Kind::Drop, x, low - *here, 0});
        x = end;
    }
}

const RoadAhead::Feature* RoadAhead::next(double x) const {
    for (const Feature& f : features_)
        if (f.x > x) return &f;
    return nullptr;
}
