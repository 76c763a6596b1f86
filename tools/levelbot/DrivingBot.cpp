#include "tools/levelbot/DrivingBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "code/Bike.h"
#include "tools/levelbot/RoadAhead.h"

namespace {

constexpr double kDt = 1.0 / 30;
// Over the limit by this much (m/s) on the ground: brake, not just lift off.
constexpr double kBrakeOver = 1.5;
// On the back wheel only, nose this far above the ground (radians, counting half a second of
// its turning): lift off; further: brake, which pitches the nose down again.
constexpr double kWheelieLift = 0.5;
constexpr double kWheelieBrake = 0.8;
// On the ground, the tilt keys hold the truck within this of the ground's slope.
constexpr double kGroundTilt = 0.25;
// In the air, within this of the landing slope.
constexpr double kAirTilt = 0.1;
// Coming down nose up by more than this, the wheels are left to slow: spinning ones would flip
// it over backwards as the back wheel touches down.
constexpr double kNoseUpLanding = 0.1;
// No way made in this many frames: back up for kBackUpFrames.
constexpr int64_t kStuckFrames = 90;
constexpr int64_t kBackUpFrames = 30;
// The solver turns no body faster than a quarter turn a step.
constexpr double kSpinCap = 47.12;

double wrap(double a) { return std::remainder(a, 2 * std::numbers::pi); }

// A wheel is on the ground while it touches anything solid that is not part of the truck.
bool touchesGround(b2Body* wheel) {
    for (b2ContactEdge* e = wheel->GetContactList(); e; e = e->next) {
        const b2Contact* c = e->contact;
        if (c->IsTouching() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor())
            return true;
    }
    return false;
}

// The truck as the speed plan needs it: its size, how it tips and how fast it goes.
SpeedPlan::Truck measure(const Bike& bike, double gravity) {
    SpeedPlan::Truck t;
    const b2Body* chassis = bike.bodyB;
    double mass = 0;
    b2Vec2 moment(0, 0);
    std::vector<const b2Body*> parts;
    for (const b2Body* b = chassis->GetWorld()->GetBodyList(); b; b = b->GetNext()) {
        const b2Fixture* f = b->GetFixtureList();
        if (b->GetType() != b2_dynamicBody || !f || f->GetFilterData().groupIndex != -1) continue;
        parts.push_back(b);
        mass += b->GetMass();
        moment += b->GetMass() * b->GetWorldCenter();
    }
    if (mass <= 0) return t;
    const b2Vec2 com = (1 / float(mass)) * moment;
    double inertia = 0;
    for (const b2Body* b : parts)
        inertia += b->GetInertia() + b->GetMass() * (b->GetWorldCenter() - com).LengthSquared();
    const b2Vec2 back = bike.backWheel->GetPosition();
    const b2Vec2 front = bike.frontWheel->GetPosition();
    const double radius = bike.frontWheel->GetFixtureList()->GetShape()->m_radius;
    // Tipping over a lip, the truck turns about its back wheel under its own weight.
    const double d = com.x - back.x;
    t.wheelbase = front.x - back.x;
    t.tipAccel = mass * gravity * d / (inertia + mass * d * d);
    t.tiltAccel = 1.5 / inertia;  // the control law's tilt torque
    t.top = std::min(bike.speed, kSpinCap) * radius;
    t.wheelRadius = radius;
    return t;
}

}  // namespace

DrivingBot::DrivingBot(engine::InputSystem& input) : pad_(input) {}

DrivingBot::~DrivingBot() = default;

void DrivingBot::startRun(b2World& world, Bike& truck) {
    truck_ = &truck;
    gravity_ = world.GetGravity().y;
    scan_ = std::make_unique<GroundScan>(world);
    std::vector<SpeedPlan::Hazard> hazards;
    for (const auto& h : scan_->hazards()) hazards.push_back({h.centre.x, h.centre.y, h.radius});
    const RoadAhead road(*scan_);
    std::vector<double> lips;
    for (const auto& f : road.features()) lips.push_back(f.x);
    plan_ = std::make_unique<SpeedPlan>(*scan_, gravity_, hazards, lips, measure(truck, gravity_),
                                        SpeedPlan::Tuning{}, lessons_);
    const double radius = truck.backWheel->GetFixtureList()->GetShape()->m_radius;
    rideHeight_ = truck.backWheel->GetPosition().y - truck.bodyB->GetPosition().y + radius;
    frame_ = 0;
    bestX_ = -1e9;
    bestFrame_ = 0;
    backUpUntil_ = -1;
    retries_ = 0;
}

void DrivingBot::drive() {
    if (!truck_ || !truck_->bodyB) return;
    const Reading r = look();
    onGround_ = r.onGround();
    bothDown_ = r.backOnGround && r.frontOnGround;
    Keys want;
    decide(r, want);
    pad_.hold(want);
    ++frame_;
}

void DrivingBot::releaseKeys() { pad_.releaseAll(); }

DrivingBot::Reading DrivingBot::look() const {
    Reading r;
    const b2Body* chassis = truck_->bodyB;
    r.pos = chassis->GetPosition();
    r.vel = chassis->GetLinearVelocity();
    r.angle = wrap(chassis->GetAngle());
    r.spin = chassis->GetAngularVelocity();
    r.backOnGround = truck_->backWheel && touchesGround(truck_->backWheel);
    r.frontOnGround = truck_->frontWheel && touchesGround(truck_->frontWheel);
    return r;
}

void DrivingBot::decide(const Reading& r, Keys& k) {
    if (notes_) describe(r);
    if (retry(r, k)) return;
    throttle(r, k);
    if (r.onGround()) {
        holdDownTheNose(r, k);
        steerOnGround(r, k);
    } else {
        steerInAir(r, k);
    }
}

// Keeps to the speed plan at the back wheel, where the truck leaves the ground last.
void DrivingBot::throttle(const Reading& r, Keys& k) {
    const double target = plan_->target(truck_->backWheel->GetPosition().x);
    const double v = r.vel.x;
    if (v > target + kBrakeOver && r.onGround())
        k.space = true;
    else if (v <= target)
        k.up = true;
    if (notes_) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " target %.1f", target);
        note_ += buf;
    }
}

// Standing on the back wheel: off the accelerator, and brake if the nose still rises.
void DrivingBot::holdDownTheNose(const Reading& r, Keys& k) const {
    if (!r.backOnGround || r.frontOnGround) return;
    const double rise = -(wrap(r.angle - groundSlopeUnder(r)) + 0.3 * r.spin);
    if (rise > kWheelieLift) k.up = false;
    if (rise > kWheelieBrake) k.down = true;
}

// The ground's direction between the two wheels.
double DrivingBot::groundSlopeUnder(const Reading& r) const {
    const b2Vec2 back = truck_->backWheel->GetPosition();
    const b2Vec2 front = truck_->frontWheel->GetPosition();
    auto gb = scan_->groundBelow(back.x, back.y - 0.3);
    auto gf = scan_->groundBelow(front.x, front.y - 0.3);
    if (!gb || !gf || front.x - back.x < 0.3) return r.angle;
    return std::atan2(*gf - *gb, front.x - back.x);
}

void DrivingBot::steerOnGround(const Reading& r, Keys& k) const {
    const double off = wrap(r.angle - groundSlopeUnder(r)) + 0.3 * r.spin;  // < 0: nose high
    if (off < -kGroundTilt) k.right = true;
    if (off > kGroundTilt) k.left = true;
}

void DrivingBot::steerInAir(const Reading& r, Keys& k) const {
    const Landing land = predictLanding(r);
    const double target = land.found ? land.slope : 0.0;
    const double t = land.found ? std::clamp(land.time, 0.1, 1.5) : 0.5;
    const double off = wrap(r.angle + r.spin * t - target);
    if (off < -kAirTilt) k.right = true;
    if (off > kAirTilt) k.left = true;
    // Wheels spinning faster than the ground goes by pull the nose up as they touch down, and
    // slower ones trip the truck over its front: so spin them up unless it comes down nose up.
    k.up = off > -kNoseUpLanding;
}

DrivingBot::Landing DrivingBot::predictLanding(const Reading& r) const {
    Landing out;
    b2Vec2 p = r.pos;
    b2Vec2 v = r.vel;
    for (int32_t i = 1; i <= 120; ++i) {
        v.y += float(gravity_ * kDt);
        p += float(kDt) * v;
        auto g = scan_->groundBelow(p.x, p.y - 2.0);
        if (g && p.y + rideHeight_ >= *g) {
            out.found = true;
            out.time = i * kDt;
            out.x = p.x;
            out.slope = scan_->slopeBelow(p.x, *g - 0.5, 1.5).value_or(0.0);
            return out;
        }
    }
    return out;
}

// No way made for three seconds: back up for a second, then go again.
bool DrivingBot::retry(const Reading& r, Keys& k) {
    if (r.pos.x > bestX_ + 0.3) {
        bestX_ = r.pos.x;
        bestFrame_ = frame_;
    }
    if (frame_ < backUpUntil_) {
        k.down = true;
        return true;
    }
    if (frame_ - bestFrame_ > kStuckFrames) {
        backUpUntil_ = frame_ + kBackUpFrames;
        bestFrame_ = frame_ + kBackUpFrames;
        ++retries_;
        k.down = true;
        return true;
    }
    return false;
}

void DrivingBot::describe(const Reading& r) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "ground %s%s slope %.2f", r.backOnGround ? "B" : "-",
                  r.frontOnGround ? "F" : "-", groundSlopeUnder(r));
    note_ = buf;
    if (r.onGround()) return;
    const Landing land = predictLanding(r);
    std::snprintf(buf, sizeof buf, " land t%.2f x%.1f slope %.2f%s", land.time, land.x, land.slope,
                  land.found ? "" : " none");
    note_ += buf;
}
