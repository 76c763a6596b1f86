#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/levelart/SpotFinder.h"
#include "tools/levelart/Terrain.h"
#include "tools/levelart/Theme.h"

namespace levelart {

// The placeholder children the level set-up reads: the truck's start point, a checkpoint, loose
// props and hanging saw blades. Each stands centred on its position, in metres of the level
// frame; the set-up takes x / 30 and y / 30 of the child, so the symbols are drawn centred.
class Placements {
public:
    struct Placeholder {
        std::string name;    // instance name: carPosition1, checkPointPoz, poz..., circular
        std::string symbol;  // what it shows ("" for the start marker)
        double x, y;         // centre, metres
        double width, height;
    };

    Placements(int32_t level, const Terrain& terrain, const SpotFinder& spots, const Theme& theme);

    const std::vector<Placeholder>& all() const { return all_; }
    // x of every placeholder, for the scenery to keep clear of.
    std::vector<double> xs() const;

    // Where things go, in metres.
    static constexpr double kStartX = 3.6;
    static constexpr double kStartAbove = 0.6;       // chassis centre over the top face
    static constexpr double kBladeWidth = 40;        // units: a blade of radius 2/3 m
    static constexpr double kBladeClear = 1.5;       // blade bottom over the ground right under it
    static constexpr double kBladeClearWide = 1.2;   // ... and over the ground 8 m around
    static constexpr double kBladePickupReach = 8;   // pick-ups this near a blade ...
    static constexpr double kBladeOverPickup = 2.5;  // ... float this far below its bottom
    // The blade's top under the view's top edge: below the head-up display (its panels reach
    // 64 design units down, 0.82 m of the level) where it can, else at least just in view; its
    // bottom over the view's bottom edge.
    static constexpr double kBladeUnderHud = 0.9;
    static constexpr double kBladeUnderTop = 0.15;
    static constexpr double kBladeHalfShown = 0.25;  // at the least, its middle this far in
    static constexpr double kBladeRoam = 15;         // metres from its target it may go to show
    static constexpr double kBladeNudge = 5;         // ... or from the place nearest the target
    static constexpr double kBladeOverBottom = 0.3;
    // A blade hung lower than its usual height, to show, keeps this much more room over the
    // lowest it may go: the fast trucks bounce higher than a careful one flies.
    static constexpr double kBladeShownRoom = 1.0;
    // A careful driver's top speed, m/s, off a crest: about the slowest truck's flat-out speed,
    // well under the faster trucks' (12-16 m/s), so a blade punishes a jump taken flat out.
    static constexpr double kCarefulSpeed = 5.5;
    static constexpr double kTruckHeight = 1.0;  // the tallest truck, wheels to roof
    static constexpr double kTruckReach = 1.0;   // its nose and tail past its middle
    static constexpr double kFlightMargin = 0.5;

private:
    // Where a blade must show: on a screen of this width to height (0: need not show), its top
    // this far under the view's top edge.
    struct Sight {
        double aspect, underTop;
    };

    void placeStart();
    void placeCheckpoint();
    void placeProps();
    void placeBlades();
    // The nearest x to `target` within [lo, hi] (searched outwards in 0.5 m steps) that `ok`
    // accepts and that keeps `spacing` from every placeholder so far.
    template <class Ok>
    std::optional<double> search(double target, double lo, double hi, double spacing, Ok ok) const;
    double courseStart() const;
    double courseEnd() const;

    int32_t level_;
    const Terrain& terrain_;
    const SpotFinder& spots_;
    const Theme& theme_;
    std::vector<Placeholder> all_;
};

}  // namespace levelart
