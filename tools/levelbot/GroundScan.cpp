/*
 * Finds the ground by casting vertical rays through the Box2D world, and the hazards by walking
 * its body list once. The constructor collects the hazard circles, then samples the highest
 * surface into top_, which top() reads without another ray. groundBelow and slopeBelow cast afresh
 * at each call.
 */
#include "tools/levelbot/GroundScan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/display/DisplayObject.h"
#include "root/BodyNames.h"

namespace {

const std::string* clipName(b2Body* body) {
    auto* clip = reinterpret_cast<const engine::DisplayObject*>(body->GetUserData().pointer);
    return clip ? &clip->name : nullptr;
}

bool isTerrain(b2Fixture* f) {
    const std::string* name = clipName(f->GetBody());
    return name && *name == body::kTerrain;
}

// Keeps the nearest terrain hit along the ray.
class NearestTerrain : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&,
                        float fraction) override {
        if (!isTerrain(fixture)) return -1;  // look through everything else
        hit = point;
        found = true;
        // Cuts the ray off at this hit, so that later reports can only be nearer; Box2D gives the
        // fixtures in no fixed order.
        return fraction;
    }
    b2Vec2 hit{0, 0};
    bool found = false;
};

// High above the highest end wall of any level.
constexpr double kSkyY = -30;
// Deep enough to reach the lowest ground of any level from its top edge.
constexpr double kProbeDepth = 60;

}  // namespace

GroundScan::GroundScan(b2World& world) : world_(world) {
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        const std::string* name = clipName(body);
        if (!name || *name != body::kHazard) continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            hazards_.push_back({body->GetPosition(), double(f->GetShape()->m_radius)});
    }
    sampleTop();
}

void GroundScan::sampleTop() {
    double lo = 1e9, hi = -1e9;
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext()) {
        const std::string* name = clipName(body);
        if (!name || *name != body::kTerrain) continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            lo = std::min(lo, double(f->GetAABB(0).lowerBound.x));
            hi = std::max(hi, double(f->GetAABB(0).upperBound.x));
        }
    }
    // Without terrain the bounds stay crossed and top_ stays empty, so top() has no value
    // anywhere.
    if (lo > hi) return;
    left_ = lo;
    // A span from 2.0 to 3.05 gives 10 + 1 = 11 samples, the last at 3.0.
    const auto n = size_t((hi - lo) / kStep) + 1;
    top_.assign(n, std::nan(""));
    for (size_t i = 0; i < n; ++i) {
        if (auto y = groundBelow(lo + kStep * double(i), kSkyY)) top_[i] = *y;
    }
}

std::optional<double> GroundScan::top(double x) const {
    const double at = (x - left_) / kStep;
    // Checked before the cast, which would turn -0.5 into index 0. Inside the range the cast
    // rounds down: with left_ at 2.0, x = 2.37 reads the sample taken at 2.3.
    if (at < 0 || at >= double(top_.size())) return std::nullopt;
    const double y = top_[size_t(at)];
    if (std::isnan(y)) return std::nullopt;
    return y;
}

std::optional<double> GroundScan::groundBelow(double x, double fromY) const {
    NearestTerrain probe;
    world_.RayCast(&probe, b2Vec2(float(x), float(fromY)),
                   b2Vec2(float(x), float(fromY + kProbeDepth)));
    if (!probe.found) return std::nullopt;
    return double(probe.hit.y);
}

std::optional<double> GroundScan::slopeBelow(double x, double fromY, double span) const {
    auto left = groundBelow(x - span / 2, fromY);
    auto right = groundBelow(x + span / 2, fromY);
    if (!left || !right) return std::nullopt;
    // y grows downwards, so ground 0.3 lower on the right over a span of 0.6 gives about +0.46. A
    // step between the two probes also reads as a slope.
    return std::atan2(*right - *left, span);
}
