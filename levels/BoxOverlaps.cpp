#include "levels/BoxOverlaps.h"

#include <algorithm>
#include <cmath>

namespace {

struct Bounds {
    double left = 0, right = 0, top = 0, bottom = 0;
};

// A breakable box is a 1 m square of tiles about its record's centre, whatever its sizes say.
constexpr double kBreakableHalfSide = 0.5;

Bounds boundsOf(const LevelRecord& r) {
    double halfX = kBreakableHalfSide, halfY = kBreakableHalfSide;
    if (r.name != "Box") {
        // The box is turned by rotation + pi/2: `width` runs along that direction.
        const double angle = r.rotation + M_PI / 2;
        const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
        halfX = r.width * c + r.height * s;
        halfY = r.width * s + r.height * c;
    }
    halfX += BoxOverlaps::kMargin;
    halfY += BoxOverlaps::kMargin;
    return {r.x - halfX, r.x + halfX, r.y - halfY, r.y + halfY};
}

}  // namespace

std::vector<size_t> BoxOverlaps::count(const LevelTable& table) {
    std::vector<size_t> built;
    std::vector<Bounds> bounds(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].type != "rectangle") continue;
        built.push_back(i);
        bounds[i] = boundsOf(table[i]);
    }
    // A sweep from left to right: only boxes that reach past a box's left edge are compared.
    std::sort(built.begin(), built.end(),
              [&](size_t a, size_t b) { return bounds[a].left < bounds[b].left; });
    std::vector<size_t> counts(table.size(), 0);
    for (size_t i = 0; i < built.size(); ++i) {
        const Bounds& a = bounds[built[i]];
        for (size_t j = i + 1; j < built.size() && bounds[built[j]].left <= a.right; ++j) {
            const Bounds& b = bounds[built[j]];
            if (b.top <= a.bottom && a.top <= b.bottom) {
                ++counts[built[i]];
                ++counts[built[j]];
            }
        }
    }
    return counts;
}
