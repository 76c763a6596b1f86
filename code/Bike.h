#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/MovieClip.h"
#include "root/GameConstants.h"
#include "root/TruckTable.h"

class LevelRun;

namespace engine {
class Sound;
class SoundChannel;
}  // namespace engine

// The player's truck: a chassis of two boxes with the cabin welded on, two wheels whose spin is
// set directly, an invisible sliding bar per wheel and a visible arm per wheel. The layout clip
// "Motocicleta<n>" gives every size and point; the art clips ride on the bodies as their user
// data, and the truck keeps them alive as long as it lives.
//
// Box2D locks the world during Step, and the wreck (called from the contact rules inside the
// step) has to take the wheel bearings off. Joint removals asked for during a step wait in a
// queue: the frame loop calls afterStep() right after each world step to carry them out.
class Bike {
public:
    // A truck of `run`, in its world.
    Bike(LevelRun& run, double worldScale, std::shared_ptr<engine::MovieClip> container);
    ~Bike();
    Bike(const Bike&) = delete;
    Bike& operator=(const Bike&) = delete;

    // ---- Set-up
    void setProperties(b2Vec2 position, const std::string& symbol, double type, double speed = 6,
                       double wheels = 2);
    void setupCar();
    // A bar or arm between two layout points (layout units); "null" makes an invisible bar.
    b2Body* makeBody(const std::string& symbol, b2Vec2 from, b2Vec2 to);
    // Anchored at the chassis position plus the offset, or plus bodyB's clip's capat1.
    b2RevoluteJoint* makeRevoluteJoint(b2Body* bodyA, b2Body* bodyB,
                                       std::optional<b2Vec2> offset = std::nullopt);
    void makeWeldJoint(b2Body* bodyA, b2Body* bodyB, std::optional<b2Vec2> offset = std::nullopt);
    // Removes the joint now, or right after the running world step when the world is locked.
    void destroyJoint(b2Joint* joint);
    b2Body* getRearWheel() const { return backWheel; }
    void makeSuspensiiF();
    void makeSuspensiiS();
    void makeSuspensiiM();

    // ---- Driving and the wreck
    void getKeys(bool up, bool down, bool left, bool right, bool controlKey, bool handbrake);
    void detachBiker();   // wreck by the last life
    void detachBikerC();  // wreck by the circular hazard
    // Carries out the joint removals asked for during the last world step.
    void afterStep();
    bool hasPendingJoints() const { return !pendingJoints_.empty(); }

    static double getDegrees(double angle);
    static double Rotation(double angle);

    // The truck table's row of this truck (`type`'s), set by setProperties.
    const TruckSpec& spec() const { return *spec_; }

    // The chassis's clip (name "Masina"): it holds nos, onback, finished and the flame nosE.
    const std::shared_ptr<engine::MovieClip>& chassisClip() const { return chassisArt_; }

    // ---- Rig state
    bool isOnBack = false;  // the cabin touches the ground (set by the contact rules)
    double maxLife = 10;
    double life = 1;
    b2RevoluteJoint* motor1 = nullptr;  // back wheel bearing
    b2RevoluteJoint* motor2 = nullptr;  // front wheel bearing
    b2RevoluteJoint* motor3 = nullptr;  // middle wheel bearing
    b2Body* backWheel = nullptr;
    b2Body* frontWheel = nullptr;
    b2Body* middleWheel = nullptr;
    b2PrismaticJoint* jointRoataFata = nullptr;
    b2PrismaticJoint* jointRoataSpate = nullptr;
    b2PrismaticJoint* jointRoataMiddle = nullptr;
    b2Vec2 POSITION{0, 0};
    std::shared_ptr<engine::MovieClip> poz;
    double type = 0;
    LevelRun& run_;
    b2World* _world;
    double world_scale;
    std::shared_ptr<engine::MovieClip> levelContainer;
    b2Body* bodyB = nullptr;   // chassis
    b2Body* bodyB3 = nullptr;  // cabin
    double speed = 6;
    double speedEngine = 0;
    double acceleration = 2;
    double wheels = 2;
    bool isDead = false;

    // ---- Control state
    bool accelerate = false, brake = false, turnLeft = false, turnRight = false, control = false,
         frana = false;
    bool finished = false;
    double nos = 0;
    double onback = 0;
    double nosDownTime = 0;
    double nosDownTimeback = 0;
    double previousRot = 0;
    double rot = 0;
    double time = 0;
    double maxtime = 40;
    double bodyDeg = 0;
    std::shared_ptr<engine::SoundChannel> expCh;
    std::shared_ptr<engine::Sound> expSnd, sawSnd;

    static constexpr double TWO_PI = 6.283185307179586;
    static constexpr double deg = game::kDegreesPerRadian;
    static constexpr double rad = 1 / game::kDegreesPerRadian;

private:
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };
    void makeChassis();
    void makeCabin();
    void makeWheels();
    Box layoutBox(const std::string& child) const;
    b2Vec2 layoutPoint(const std::string& child) const;
    std::shared_ptr<engine::MovieClip> makeArt(const std::string& symbol) const;
    void insertBelowTop(const engine::DisplayObjectPtr& clip);
    b2Body* createBody(b2Vec2 position, double angle, const engine::DisplayObjectPtr& clip,
                       double angularDamping = 0);
    void addBox(b2Body* body, double halfWidth, double halfHeight, b2Vec2 centre, double density,
                double friction, double restitution);
    b2Body* makeWheel(const std::shared_ptr<engine::MovieClip>& art, const std::string& name,
                      b2Vec2 centre, double radius);
    double wheelRadius(const std::shared_ptr<engine::MovieClip>& frontArt) const;
    b2PrismaticJoint* makeSlider(b2Body* bar, b2Vec2 chassisEnd, b2Vec2 wheelEnd, bool limited);
    b2RevoluteJoint* makeSuspension(const std::string& joint, const std::string& wheel,
                                    b2Body* wheelBody, b2PrismaticJoint** slider);
    void makeSwingArm(const std::string& wheel, b2Body* wheelBody);
    void setWheelSpin(double spin);
    void tiltSteering();
    void trickDetector();
    void boostDecay(int64_t now);
    void upsideDownRecovery(int64_t now);
    void wreck(const std::shared_ptr<engine::Sound>& sound);
    std::shared_ptr<engine::MovieClip> flame() const;
    static const engine::DisplayObject& clipOf(b2Body* body);
    static b2Vec2 capat(const engine::DisplayObject& clip, int32_t end);

    const TruckSpec* spec_ = &TruckTable::of(0);
    std::shared_ptr<engine::MovieClip> chassisArt_;
    // Every body clip of the truck: the bodies point at them, so they must outlive the bodies.
    std::vector<engine::DisplayObjectPtr> clips_;
    std::vector<b2Joint*> pendingJoints_;
    int32_t nextArtIndex_ = -1;  // where insertBelowTop puts the next clip; -1 before the first
};
