#pragma once
#include <box2d/box2d.h>

#include <optional>
#include <vector>

// What a driver sees of the level: the ground line under any x and the saw blades. It looks at
// the level's own bodies (the terrain planks and the hazard circles), the shapes the level clip
// draws.
class GroundScan {
public:
    struct Hazard {
        b2Vec2 centre;
        double radius;
    };

    explicit GroundScan(b2World& world);

    // The first ground surface at x at or below `fromY` (metres, y down): what the truck would
    // land on. Nothing there (an opening, or off the level): no value.
    std::optional<double> groundBelow(double x, double fromY) const;
    // The ground's direction at x under fromY, in radians, positive downhill to the right.
    std::optional<double> slopeBelow(double x, double fromY, double span = 0.6) const;

    // The highest ground surface at x, sampled every kStep metres: the line the truck drives
    // along (a higher piece always starts on the ground below it). No value over an opening.
    std::optional<double> top(double x) const;
    static constexpr double kStep = 0.1;
    double leftX() const { return left_; }
    double rightX() const { return left_ + kStep * double(top_.size()); }

    const std::vector<Hazard>& hazards() const { return hazards_; }

private:
    void sampleTop();

    b2World& world_;
    std::vector<double> top_;  // NaN: no ground
    double left_ = 0;
    std::vector<Hazard> hazards_;
};
