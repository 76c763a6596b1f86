/*
 * Runs one Box2D ray cast with itself as the callback; accepted hits overwrite top_, which ends at
 * the nearest.
 */
#include "code/GroundBelow.h"

std::optional<double> GroundBelow::top(const b2World& world, double x, double fromY, double toY) {
    GroundBelow ray;
    world.RayCast(&ray, b2Vec2(float(x), float(fromY)), b2Vec2(float(x), float(toY)));
    return ray.top_;
}

float GroundBelow::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&,
                                 float fraction) {
    // -1 makes Box2D skip this fixture and leave the ray's length alone.
    if (fixture->IsSensor() || fixture->GetBody()->GetType() != b2_staticBody) return -1;
    top_ = point.y;
    return fraction;  // only nearer fixtures from here on
}
