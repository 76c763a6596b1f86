// The top of the level's ground under a point: the first solid fixture of a static body that a
// ray going straight down meets.
#pragma once

#include <box2d/box2d.h>

#include <optional>

class GroundBelow : public b2RayCastCallback {
public:
    // The ground's top (world y, down) at x between the heights fromY and toY (fromY < toY).
    static std::optional<double> top(const b2World& world, double x, double fromY, double toY);

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override;

private:
    std::optional<double> top_;
};
