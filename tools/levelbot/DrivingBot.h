#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/levelbot/GroundScan.h"
#include "tools/levelbot/KeyPad.h"
#include "tools/levelbot/SpeedPlan.h"

namespace engine {
class InputSystem;
}
class Bike;

// Drives the truck the way a player does: it holds and releases the five keys a player has
// (up, down, left, right, space) and nothing else. Each frame it looks at the truck (where it
// is, how it is turned, how fast it goes, whether its wheels touch the ground) and at the
// ground ahead, then decides which keys are down for the next frame.
//
// What it does, in a player's terms: keep the accelerator down, but ease off before a crest or
// a lip that would throw the truck too far, and carry speed into the ones that need it (the
// speed plan); keep the truck level with the ground and off its back wheel; in the air, turn it
// to land with the ground's slope, wheels spinning so they pull the nose up as they touch
// down; and when the truck stops making way, back up a little and try again.
class DrivingBot {
public:
    using Keys = KeyPad::Keys;

    explicit DrivingBot(engine::InputSystem& input);
    ~DrivingBot();
    DrivingBot(const DrivingBot&) = delete;
    DrivingBot& operator=(const DrivingBot&) = delete;

    // Speed bands learnt from earlier drives of this level with this truck; used from the next
    // startRun on.
    void setLessons(std::vector<SpeedPlan::Lesson> lessons) { lessons_ = std::move(lessons); }
    // Keeps a line on what the bot made of each frame, for traces.
    void setNotes(bool on) { notes_ = on; }

    // A new run has been set up in this world with this truck: look the level over afresh.
    void startRun(b2World& world, Bike& truck);
    // The truck of the run it drives (nullptr before the first).
    const Bike* truck() const { return truck_; }
    // One frame: look, decide, and press or release keys. Call before the frame is ticked.
    void drive();
    // Lets go of every key (end of a run).
    void releaseKeys();

    const Keys& keys() const { return pad_.held(); }
    // Whether a wheel, or both, touched the ground when the bot last looked.
    bool onGround() const { return onGround_; }
    bool bothWheelsDown() const { return bothDown_; }
    // Times the truck had stopped making way and the bot backed up to try again.
    int32_t retries() const { return retries_; }
    const SpeedPlan* plan() const { return plan_.get(); }
    const std::string& note() const { return note_; }

private:
    struct Reading {
        b2Vec2 pos;        // chassis origin, metres
        b2Vec2 vel;        // metres per second
        double angle = 0;  // radians, clockwise on screen, wrapped to -pi..pi
        double spin = 0;   // radians per second
        bool backOnGround = false, frontOnGround = false;
        bool onGround() const { return backOnGround || frontOnGround; }
    };
    struct Landing {
        double time = 0;   // seconds until the truck reaches the ground
        double x = 0;      // where
        double slope = 0;  // the ground's slope there
        bool found = false;
    };

    Reading look() const;
    void decide(const Reading& r, Keys& k);
    void throttle(const Reading& r, Keys& k);
    void holdDownTheNose(const Reading& r, Keys& k) const;
    void steerOnGround(const Reading& r, Keys& k) const;
    void steerInAir(const Reading& r, Keys& k) const;
    bool retry(const Reading& r, Keys& k);
    Landing predictLanding(const Reading& r) const;
    double groundSlopeUnder(const Reading& r) const;
    void describe(const Reading& r);

    KeyPad pad_;
    std::unique_ptr<GroundScan> scan_;
    std::unique_ptr<SpeedPlan> plan_;
    std::vector<SpeedPlan::Lesson> lessons_;
    Bike* truck_ = nullptr;
    double gravity_ = 9.8;
    double rideHeight_ = 0.6;  // chassis origin above the ground on level ground, metres
    int64_t frame_ = 0;
    double bestX_ = -1e9;
    int64_t bestFrame_ = 0;
    int64_t backUpUntil_ = -1;
    int32_t retries_ = 0;
    bool onGround_ = true;
    bool bothDown_ = true;
    bool notes_ = false;
    std::string note_;
};
