#pragma once

#include "tools/levelart/SpotFinder.h"

namespace levelart {

// What the game's camera shows around a truck driven along the ground, in metres of the level
// frame (y down). The camera holds the chassis at mid-height of the 525-unit-high design area,
// the level container drawn at 2.6 times its size, and stops rising once the container stands 20
// units below the screen's top and stops sinking once the level's bottom edge is 150 units above
// the screen's; so the view's top and bottom follow from the chassis height alone, the same on
// every screen at least as wide as 4:3 (a taller one shows a band more above and below). Across,
// the camera holds the chassis at 1/3.5 of the screen's width from the design area's left edge,
// which a wider screen shows centred: the widest screen looks furthest ahead, and a thing is on
// the screen for as long as the truck's chassis is within `lookAhead(aspect)` before it.
class CameraReach {
public:
    struct Window {
        double top;     // the lowest the view's top edge gets
        double bottom;  // the highest its bottom edge gets
    };

    explicit CameraReach(const SpotFinder& spots) : spots_(spots) {}

    // The part of the level in view all the while the chassis drives over [x0, x1], ground
    // under the chassis only (over an opening the truck is in the air, its view higher).
    Window window(double x0, double x1) const;
    // The view's top edge over a chassis at height y.
    static double topOver(double chassisY);
    // Metres of level ahead of the chassis on a screen of this width to height.
    static double lookAhead(double aspect);

    // The chassis centre over level ground: the lowest truck's, settled on its springs.
    static constexpr double kChassisAbove = 0.35;
    static constexpr double kWidestAspect = 20.0 / 9.0;
    static constexpr double kDesignAspect = 4.0 / 3.0;  // looks the least ahead

private:
    const SpotFinder& spots_;
};

}  // namespace levelart
