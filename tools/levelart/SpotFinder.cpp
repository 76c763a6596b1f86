/*
 * Samples the layered terrain to tell where things can stand. The constructor gathers the x of
 * each break in the ground once, and the flatness, distance and drop queries then read that sorted
 * list together with fresh samples of the top face. The terrain and layers are held by reference
 * and must outlive the finder.
 */
#include "tools/levelart/SpotFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace levelart {

namespace {

constexpr double kStep = 0.1;
constexpr double kFineStep = 0.02;
constexpr double kJump = 0.05;  // a step in the top face larger than this is a break
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

SpotFinder::SpotFinder(const Terrain& terrain, const TerrainLayers& layers)
    : terrain_(terrain), layers_(layers) {
    findBreaks();
}

// The top face lies 0.1 m above the centre line, and y grows downwards. NaN from an opening passes
// through.
double SpotFinder::topAt(double x) const { return layers_.surfaceAt(x) - 0.1; }

void SpotFinder::findBreaks() {
    const auto& strips = layers_.strips();
    for (size_t j = 0; j + 1 < strips.size(); ++j) {
        const auto& l = strips[j];
        const auto& r = strips[j + 1];
        const bool opening = l.opening() != r.opening();
        // Tests for openings come first because an opening has no layers[0]. Heights are compared
        // at the shared edge: 8.00 against 8.04 is smooth, 8.00 against 8.10 is a step.
        const bool step =
            !l.opening() && !r.opening() && std::fabs(l.layers[0].y1 - r.layers[0].y0) > kJump;
        const bool shelfEnd = layers_.solidGroundAt(l.x0 + (l.x1 - l.x0) / 2) !=
                              layers_.solidGroundAt(r.x0 + (r.x1 - r.x0) / 2);
        if (opening || step || shelfEnd) breaks_.push_back(l.x1);
    }
    for (const Segment& w : terrain_.walls()) breaks_.push_back((w.a.x + w.b.x) / 2);
    breaks_.push_back(terrain_.leftWall().maxX());
    breaks_.push_back(terrain_.rightWall().minX());
    std::sort(breaks_.begin(), breaks_.end());
}

bool SpotFinder::flat(double x, double half, double rise) const {
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    // The 1e-9 keeps rounding from dropping the last sample at x + half.
    for (double at = x - half; at <= x + half + 1e-9; at += kStep) {
        const double y = topAt(at);
        if (std::isnan(y) || !layers_.solidGroundAt(at)) return false;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    // Samples 0.1 m apart can straddle a narrow opening or step, so the break list has the last
    // word.
    return hi - lo <= rise && clearOfBreaks(x) > half;
}

double SpotFinder::highestTop(double x0, double x1) const {
    double best = kNaN;
    // At least one step, so a zero-length range is still sampled and the division is valid.
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil((x1 - x0) / kFineStep)));
    for (int32_t i = 0; i <= steps; ++i) {
        const double y = topAt(x0 + (x1 - x0) * i / steps);
        if (!std::isnan(y) && (std::isnan(best) || y < best)) best = y;
    }
    return best;
}

double SpotFinder::clearOfBreaks(double x) const {
    double best = std::numeric_limits<double>::max();
    for (double b : breaks_) best = std::min(best, std::fabs(b - x));
    return best;
}

double SpotFinder::clearOfPickups(double x) const {
    // Without pick-ups this stays at the largest double, and every minimum-distance test passes.
    double best = std::numeric_limits<double>::max();
    for (const LevelRecord& p : terrain_.pickups()) best = std::min(best, std::fabs(p.x - x));
    return best;
}

std::vector<double> SpotFinder::drops(double depth) const {
    std::vector<double> out;
    for (double b : breaks_) {
        const double before = topAt(b - 0.3);
        // If the whole stretch to the right is open, `after` keeps this value and the break is not
        // reported. Otherwise the deepest sample counts: 8.0 before and 9.8 after is a drop of
        // 1.8.
        double after = std::numeric_limits<double>::lowest();
        for (double at = b + 0.05; at < b + 2.0; at += kStep) {
            const double y = topAt(at);
            if (!std::isnan(y)) after = std::max(after, y);
        }
        if (!std::isnan(before) && after - before > depth) out.push_back(b);
    }
    return out;
}

}  // namespace levelart
