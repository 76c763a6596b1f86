#pragma once

#include <algorithm>
#include <cmath>

namespace levelart {

// A point of the level frame: metres, x right, y down.
struct Vec {
    double x = 0;
    double y = 0;
};

// One straight terrain plank's centre line, from its first end to its last.
struct Segment {
    Vec a;
    Vec b;

    double minX() const { return std::min(a.x, b.x); }
    double maxX() const { return std::max(a.x, b.x); }
    double minY() const { return std::min(a.y, b.y); }
    double maxY() const { return std::max(a.y, b.y); }
    // Steeper than 45 degrees: a wall, not something a truck drives along.
    bool steep() const { return std::fabs(b.y - a.y) > std::fabs(b.x - a.x); }
    // The line's height at x, held at the ends outside the segment's span.
    double yAt(double x) const {
        const double dx = b.x - a.x;
        if (std::fabs(dx) < 1e-12) return std::min(a.y, b.y);
        const double t = std::clamp((x - a.x) / dx, 0.0, 1.0);
        return a.y + (b.y - a.y) * t;
    }
    Vec top() const { return a.y <= b.y ? a : b; }
    Vec bottom() const { return a.y <= b.y ? b : a; }
};

}  // namespace levelart
