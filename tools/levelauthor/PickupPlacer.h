#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelauthor/Course.h"
#include "tools/levelauthor/LevelDesign.h"
#include "tools/levelauthor/Rng.h"

namespace levelauthor {

// Places a level's speed pick-ups over the driven ground: spread along the course, floating
// above the top surface (so a truck on it drives through them), over ground that has no gap
// or wall under the box, never overlapping one another. The hand-placed ones of the level's
// quirks take their given position, size, turn or height.
class PickupPlacer {
public:
    struct Pickup {
        std::string name;               // "nos", "nos1" or "nos1d"
        int32_t x = 0, y = 0;           // centre, millimetres
        int32_t width = 0, height = 0;  // half extents along and across the axis, millimetres
        double turnDeg = 0;
        bool sensor = true;
    };

    PickupPlacer(const LevelDesign& design, const Course& course, Rng& rng);

    // Left to right; level 8's "nos1d" last.
    const std::vector<Pickup>& pickups() const { return pickups_; }

    // The top of the ground at x (the least y of the gentle segments over x), NaN over a gap.
    static double surface(const std::vector<Course::Piece>& pieces, double x);

private:
    struct Wish {
        Pickup p;
        double x = 0;
        bool fixedX = false;
        double above = 0;  // centre above the ground line
        bool fixedAbove = false;
        double lowest = 0;  // the least air under the box
        double extra = 0;   // more air, where the pick-up stays clear of the head-up display
    };

    Wish wish(int32_t i, int32_t n, const std::string& kind, Rng& rng) const;
    bool place(Wish& w) const;
    bool fits(const Pickup& p) const;
    bool nearWall(double left, double right, double top, double bottom) const;
    static bool overlap(const Pickup& a, const Pickup& b);

    const LevelDesign& design_;
    const Course& course_;
    double from_ = 0;  // the stretch of the course the pick-ups spread over
    double to_ = 0;
    std::vector<Pickup> pickups_;
};

}  // namespace levelauthor
