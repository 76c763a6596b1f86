/*
 * Builds a truck from Box2D bodies and joints, then drives and wrecks it. setProperties stores the
 * truck's figures and calls setupCar, which takes positions and sizes from a layout clip and makes
 * the chassis, cabin and wheels before the suspension that joins them. Layout units become metres
 * when divided by world_scale. getKeys turns the key state into wheel spin and torque, then looks
 * for flips and runs the boost and roof countdowns, whose counters live as props on the chassis
 * clip. A wreck cuts wheel bearings, and a joint that cannot be destroyed during a world step
 * waits for afterStep.
 */
#include "code/Bike.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

#include "code/LevelRun.h"
#include "engine/app/Services.h"
#include "engine/library/Library.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Clock.h"
#include "root/ArtPart.h"
#include "root/BodyNames.h"
#include "root/SharedState.h"
#include "root/TruckTable.h"

namespace {

constexpr int16_t kTruckGroup = -1;  // the truck's parts never collide with one another
constexpr double kBarHalfThickness = 0.04;
constexpr double kSliderTravel = 0.06;
constexpr double kTiltTorque = 1.5;
constexpr double kBoostFlameBelow = 25;
// The least time between two steps of a countdown, shared by the boost and the time on the roof. A
// slow frame still takes only one step.
constexpr int64_t kStampMs = 30;
// 15 steps at least 30 ms apart make about 450 ms on the roof before the truck is thrown up.
constexpr double kOnBackSteps = 15;

// Null when there is no sound service, so wreck tests the sound before playing it.
std::shared_ptr<engine::Sound> truckSound(const std::string& name) {
    auto* sound = engine::Services::get().sound;
    return sound ? sound->library().get(name) : nullptr;
}

}  // namespace

Bike::Bike(LevelRun& run, double worldScale, std::shared_ptr<engine::MovieClip> container)
    : run_(run),
      _world(&run.world()),
      world_scale(worldScale),
      levelContainer(std::move(container)) {
    expSnd = truckSound("Explosion");
    sawSnd = truckSound("Saw");
}

// The bodies belong to the world: the level tear-down destroys them, and the world may already
// be gone when the truck is dropped, so nothing here touches it.
Bike::~Bike() = default;

// ---------------------------------------------------------------- set-up

void Bike::setProperties(b2Vec2 position, const std::string&, double truckType, double topSpeed,
                         double wheelCount) {
    POSITION = position;
    type = truckType;
    // Keeps the address, not a copy, so the table entry must outlive the truck.
    spec_ = &TruckTable::of(truckType);
    speed = topSpeed;
    wheels = wheelCount;
    speedEngine = 0;
    // Three calls with the key held go from rest to full speed: a top speed of 30 gives 10, 20,
    // 30.
    acceleration = speed / 3;
    isDead = false;
    isOnBack = false;
    life = maxLife;
    // Comes last because the building steps read POSITION, the spec and the wheel count set above.
    setupCar();
}

void Bike::setupCar() {
    // The layout clip is only measured, never added to the level. It must exist before the steps
    // below, which look up their boxes and points in it by child name.
    poz = makeArt(spec().layout);
    makeChassis();
    makeCabin();
    makeWheels();
    motor1 = makeSuspension("backJoint", "wheel1", backWheel, &jointRoataSpate);
    motor2 = makeSuspension("frontJoint", "wheel2", frontWheel, &jointRoataFata);
    if (middleWheel) {
        motor3 = makeSuspension("middleJoint", "wheel3", middleWheel, &jointRoataMiddle);
        makeSuspensiiM();
    }
    makeSuspensiiF();
    makeSuspensiiS();

    run_.dinamicObjects.push_back(bodyB);
    run_.dinamicObjects.push_back(backWheel);
    run_.dinamicObjects.push_back(frontWheel);
    if (middleWheel) run_.dinamicObjects.push_back(middleWheel);
    if (auto f = flame()) f->gotoAndStop(1);
}

void Bike::makeChassis() {
    chassisArt_ = makeArt(spec().chassis);
    insertBelowTop(chassisArt_);
    chassisArt_->name = body::kChassis;
    // These props are the live values: getKeys copies them into fields at the start of each call,
    // and the countdowns write back here.
    chassisArt_->setProp(prop::kFinished, 0);
    chassisArt_->setProp(prop::kNos, 0);
    chassisArt_->setProp(prop::kOnBack, kOnBackSteps);
    bodyB = createBody(POSITION, 0, chassisArt_);
    const Box a = layoutBox("body");
    const Box b = layoutBox("body2");
    addBox(bodyB, a.width / 2 / world_scale, a.height / 2 / world_scale, {0, 0}, 2, 1, 0.3);
    addBox(bodyB, b.width / 2 / world_scale, b.height / 2 / world_scale,
           b2Vec2(float(b.x / world_scale), float(b.y / world_scale)), 2, 1, 0.3);
}

// The cabin is a body only: what it is for is to feel the ground when the truck lies on its roof.
void Bike::makeCabin() {
    // An empty, named clip that is never put on display. It gives the body a name to be known by,
    // as user data.
    auto cabin = std::make_shared<engine::DisplayObject>();
    cabin->name = body::kCabin;
    const Box c = layoutBox("body3");
    bodyB3 =
        createBody(POSITION + b2Vec2(float(c.x / world_scale), float(c.y / world_scale)), 0, cabin);
    addBox(bodyB3, c.width / 2 / world_scale, c.height / 2 / world_scale, {0, 0}, 1, 1, 0);
    // Anchored near the chassis origin (its centre of mass scaled down); a weld holds wherever.
    const b2Vec2 centre = bodyB->GetWorldCenter();
    makeWeldJoint(bodyB3, bodyB,
                  b2Vec2(centre.x / float(world_scale), centre.y / float(world_scale)));
}

// Every wheel takes the front wheel art's size on this truck's frame.
void Bike::makeWheels() {
    const int32_t frame = spec().wheelFrame;
    auto frontArt = makeArt("WheelFront");
    frontArt->gotoAndStop(frame);
    // Measured after gotoAndStop, since the width is that of the frame shown. The back and middle
    // wheels share this radius whatever their own art measures.
    const double radius = wheelRadius(frontArt);
    insertBelowTop(frontArt);
    auto backArt = makeArt("WheelBack");
    backArt->gotoAndStop(frame);
    insertBelowTop(backArt);
    std::shared_ptr<engine::MovieClip> middleArt;
    if (wheels == 3) {
        middleArt = makeArt("WheelBack");
        middleArt->gotoAndStop(frame);
        insertBelowTop(middleArt);
    }
    frontWheel = makeWheel(frontArt, body::kFrontWheel, layoutPoint("wheel2"), radius);
    backWheel = makeWheel(backArt, body::kBackWheel, layoutPoint("wheel1"), radius);
    if (middleArt)
        middleWheel = makeWheel(middleArt, body::kMiddleWheel, layoutPoint("wheel3"), radius);
}

b2RevoluteJoint* Bike::makeSuspension(const std::string& joint, const std::string& wheel,
                                      b2Body* wheelBody, b2PrismaticJoint** slider) {
    b2Vec2 chassisEnd = layoutPoint(joint);
    b2Vec2 wheelEnd = layoutPoint(wheel);
    // The bar is an undrawn link: the wheel turns on its far end, and the bar slides on the
    // chassis. That gives the wheel both spin and spring travel.
    b2Body* bar = makeBody("null", chassisEnd, wheelEnd);
    auto* bearing = makeRevoluteJoint(wheelBody, bar, capat(clipOf(bar), 2));
    *slider = makeSlider(bar, chassisEnd, wheelEnd, true);
    return bearing;
}

void Bike::makeSuspensiiF() {
    b2Vec2 chassisEnd = layoutPoint("frontJoint");
    b2Vec2 wheelEnd = layoutPoint("wheel2");
    b2Body* arm = makeBody(spec().frontArm, chassisEnd, wheelEnd);
    makeRevoluteJoint(frontWheel, arm, capat(clipOf(arm), 2));
    makeSlider(arm, chassisEnd, wheelEnd, false);
}

void Bike::makeSuspensiiS() { makeSwingArm("wheel1", backWheel); }

void Bike::makeSuspensiiM() { makeSwingArm("wheel3", middleWheel); }

// A back (or middle) arm runs from the front joint point to its wheel and swings on the chassis.
void Bike::makeSwingArm(const std::string& wheel, b2Body* wheelBody) {
    b2Body* arm = makeBody(spec().backArm, layoutPoint("frontJoint"), layoutPoint(wheel));
    // With no offset given, the pivot is the arm's end 1, the front joint point. The next call
    // pins the wheel at end 2.
    makeRevoluteJoint(bodyB, arm);
    makeRevoluteJoint(wheelBody, arm, capat(clipOf(arm), 2));
}

b2Body* Bike::makeBody(const std::string& symbol, b2Vec2 from, b2Vec2 to) {
    // The box is made lying along x, so the body is turned to the line between the two points. For
    // (0, 0) to (30, 40) at a world_scale of 100, the length is 50 units and the half length 0.25
    // m.
    const double angle = std::atan2(from.y - to.y, from.x - to.x);
    const b2Vec2 centre = POSITION + b2Vec2(float((from.x + to.x) / 2 / world_scale),
                                            float((from.y + to.y) / 2 / world_scale));
    const double length = std::hypot(from.x - to.x, from.y - to.y);

    std::shared_ptr<engine::MovieClip> clip;
    if (symbol == "null") {
        clip = std::make_shared<engine::MovieClip>();
    } else {
        clip = makeArt(symbol);
        levelContainer->addChild(clip);
    }
    // Both ends are kept on the clip in metres from the chassis origin: 1 is where the bar starts,
    // 2 is its wheel. capat reads them back when the joints are made.
    clip->setProp("capat1x", from.x / world_scale);
    clip->setProp("capat1y", from.y / world_scale);
    clip->setProp("capat2x", to.x / world_scale);
    clip->setProp("capat2y", to.y / world_scale);
    clip->name = symbol;

    b2Body* body = createBody(centre, angle, clip);
    // A zero-length bar would be a degenerate box; a layout fault must not bring the game down.
    const double halfLength = std::max(length / 2 / world_scale, 0.01);
    addBox(body, halfLength, kBarHalfThickness, {0, 0}, 2, 0, 0);
    // Undrawn bars stay out of the list.
    if (symbol != "null") run_.dinamicObjects.push_back(body);
    return body;
}

b2RevoluteJoint* Bike::makeRevoluteJoint(b2Body* a, b2Body* b, std::optional<b2Vec2> offset) {
    if (!a || !b || !bodyB) return nullptr;
    b2Vec2 at = offset ? *offset : capat(clipOf(b), 1);
    b2RevoluteJointDef def;
    // Offsets are measured from the chassis position without its rotation, which holds because the
    // joints are made while the chassis still stands at angle 0.
    def.Initialize(a, b, bodyB->GetPosition() + at);
    return static_cast<b2RevoluteJoint*>(_world->CreateJoint(&def));
}

void Bike::makeWeldJoint(b2Body* a, b2Body* b, std::optional<b2Vec2> offset) {
    if (!a || !b || !bodyB) return;
    b2Vec2 at = offset ? *offset : capat(clipOf(b), 1);
    b2WeldJointDef def;
    def.Initialize(a, b, bodyB->GetPosition() + at);
    _world->CreateJoint(&def);
}

// Slides the bar along the line from its chassis end towards its wheel. The bearings' sliders
// may open up to 6 cm outwards; the arms' sliders follow their wheel without a limit.
b2PrismaticJoint* Bike::makeSlider(b2Body* bar, b2Vec2 chassisEnd, b2Vec2 wheelEnd, bool limited) {
    // The arguments are x first, then y, so sine and cosine give the unit vector from chassis to
    // wheel: (0, 0) to (30, 40) gives (0.6, 0.8). If both points coincide the angle is 0 and the
    // axis is (0, 1), still a usable direction.
    const double phi = std::atan2(wheelEnd.x - chassisEnd.x, wheelEnd.y - chassisEnd.y);
    const b2Vec2 axis(float(std::sin(phi)), float(std::cos(phi)));
    const b2Vec2 anchor = bodyB->GetWorldCenter() + b2Vec2(float(chassisEnd.x / world_scale),
                                                           float(chassisEnd.y / world_scale));
    b2PrismaticJointDef def;
    def.Initialize(bodyB, bar, anchor, axis);
    if (limited) {
        def.lowerTranslation = 0;
        def.upperTranslation = float(kSliderTravel);
        def.enableLimit = true;
        // The weak motor pushes the bar outwards, towards the wheel, up to the limit. It acts as
        // the spring, and a load above its force of 2 presses the bar back in.
        def.enableMotor = true;
        def.maxMotorForce = 2;
        def.motorSpeed = 1;
    }
    return static_cast<b2PrismaticJoint*>(_world->CreateJoint(&def));
}

// Box2D refuses to destroy a joint while the world is stepping, as in a contact callback, so such
// a joint is queued for afterStep.
void Bike::destroyJoint(b2Joint* joint) {
    if (!joint) return;
    if (_world->IsLocked())
        pendingJoints_.push_back(joint);
    else
        _world->DestroyJoint(joint);
}

// Call this after the step and before any body of the truck is destroyed: destroying a body also
// destroys its joints, which would leave dangling pointers in the queue.
void Bike::afterStep() {
    if (_world->IsLocked()) return;
    auto pending = std::move(pendingJoints_);
    pendingJoints_.clear();
    for (b2Joint* joint : pending) _world->DestroyJoint(joint);
}

// ---------------------------------------------------------------- set-up helpers

std::shared_ptr<engine::MovieClip> Bike::makeArt(const std::string& symbol) const {
    auto clip = engine::Library::instance().createAs<engine::MovieClip>(symbol);
    if (clip) return clip;
    std::cerr << "truck: no art for '" << symbol << "'; an empty clip stands in\n";
    return std::make_shared<engine::MovieClip>();
}

Bike::Box Bike::layoutBox(const std::string& child) const {
    auto part = poz->getChildByName(child);
    if (!part || part->width() <= 0 || part->height() <= 0) {
        std::cerr << "truck: layout '" << (poz->name.empty() ? "Motocicleta" : poz->name)
                  << "' has no sized child '" << child << "'; a 1 m by 0.5 m box stands in\n";
        return {part ? part->x : 0, part ? part->y : 0, world_scale, world_scale / 2};
    }
    return {part->x, part->y, part->width(), part->height()};
}

b2Vec2 Bike::layoutPoint(const std::string& child) const {
    // Without the point the origin stands in.
    auto part = ArtPart::find(*poz, child, "the truck's layout");
    return part ? b2Vec2(float(part->x), float(part->y)) : b2Vec2(0, 0);
}

// The chassis goes directly below the topmost child, but never under the level clip
// ("graphics"): its scenery stands behind the road, so behind the truck. Each wheel then goes
// over the truck's clips so far.
void Bike::insertBelowTop(const engine::DisplayObjectPtr& clip) {
    if (nextArtIndex_ < 0) {
        // Worked out once, for the chassis. With 4 children and "graphics" at 0 the chassis goes
        // to 3, under the top child; with "graphics" at 3 it goes to 4, above it. Later clips take
        // the next index up.
        nextArtIndex_ = std::max(0, levelContainer->numChildren() - 1);
        if (auto level = levelContainer->getChildByName("graphics"))
            nextArtIndex_ = std::max(nextArtIndex_, levelContainer->getChildIndex(level.get()) + 1);
    }
    levelContainer->addChildAt(clip, nextArtIndex_++);
}

b2Body* Bike::createBody(b2Vec2 position, double angle, const engine::DisplayObjectPtr& clip,
                         double angularDamping) {
    // The body holds only a raw pointer to its clip, so this list keeps the clip alive, above all
    // the undrawn ones that no container owns.
    clips_.push_back(clip);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.angle = float(angle);
    def.angularDamping = float(angularDamping);
    def.userData.pointer = reinterpret_cast<uintptr_t>(clip.get());
    return _world->CreateBody(&def);
}

void Bike::addBox(b2Body* body, double halfWidth, double halfHeight, b2Vec2 centre, double density,
                  double friction, double restitution) {
    b2PolygonShape box;
    box.SetAsBox(float(halfWidth), float(halfHeight), centre, 0);
    b2FixtureDef def;
    def.shape = &box;
    def.density = float(density);
    def.friction = float(friction);
    def.restitution = float(restitution);
    def.filter.groupIndex = kTruckGroup;
    body->CreateFixture(&def);
}

double Bike::wheelRadius(const std::shared_ptr<engine::MovieClip>& frontArt) const {
    // A width of 80.5 at a world_scale of 100 gives a radius of 0.4 m.
    const double radius = (frontArt->width() - 0.5) / 2 / world_scale;
    if (radius > 0.05) return radius;
    std::cerr << "truck: WheelFront frame " << frontArt->currentFrame()
              << " is too small for a wheel; radius 0.4 m stands in\n";
    return 0.4;
}

b2Body* Bike::makeWheel(const std::shared_ptr<engine::MovieClip>& art, const std::string& name,
                        b2Vec2 centre, double radius) {
    art->name = name;
    const b2Vec2 at =
        POSITION + b2Vec2(float(centre.x / world_scale), float(centre.y / world_scale));
    b2Body* wheel = createBody(at, 0, art, 1);
    b2CircleShape circle;
    circle.m_radius = float(radius);
    b2FixtureDef def;
    def.shape = &circle;
    def.density = 2;
    def.friction = wheels == 3 ? 10 : 3;
    def.restitution = 0;
    def.filter.groupIndex = kTruckGroup;
    wheel->CreateFixture(&def);
    return wheel;
}

// Only for bodies made by createBody, which stores a DisplayObject pointer; any other user data
// would be misread here.
const engine::DisplayObject& Bike::clipOf(b2Body* body) {
    return *reinterpret_cast<const engine::DisplayObject*>(body->GetUserData().pointer);
}

b2Vec2 Bike::capat(const engine::DisplayObject& clip, int32_t end) {
    const std::string k = "capat" + std::to_string(end);
    return b2Vec2(float(clip.prop(k + "x")), float(clip.prop(k + "y")));
}

std::shared_ptr<engine::MovieClip> Bike::flame() const {
    return chassisArt_ ? chassisArt_->child<engine::MovieClip>("nosE") : nullptr;
}

// ---------------------------------------------------------------- control law

void Bike::getKeys(bool up, bool down, bool left, bool right, bool controlKey, bool handbrake) {
    // Leaves before anything is stored, so speed, countdowns and the last angle stand still while
    // a pause or panel is up.
    if (SharedState::pauzaOn || SharedState::exitScreenPop || SharedState::bigAdContainerOn) return;
    if (!bodyB) return;
    accelerate = up;
    brake = down;
    turnLeft = left;
    turnRight = right;
    control = controlKey;
    frana = handbrake;

    finished = chassisArt_->prop(prop::kFinished) != 0;
    nos = chassisArt_->prop(prop::kNos);
    onback = chassisArt_->prop(prop::kOnBack);

    // Comes before the brake and throttle, so either of them, if held, sets the wheels turning
    // again in the same call.
    if (frana) {
        frontWheel->SetAngularVelocity(0);
        backWheel->SetAngularVelocity(0);
    }
    if (brake) {
        // Braking while driving forwards first drops the speed to 0; further calls build up
        // reverse, and the wheels get half of it.
        if (speedEngine > 0)
            speedEngine = 0;
        else if (speedEngine > -speed)
            speedEngine -= acceleration;
        setWheelSpin(speedEngine / 2);
    }
    if (accelerate) {
        if (speedEngine < 0)
            speedEngine = 0;
        else if (speedEngine < speed)
            speedEngine += acceleration;
        // The boost adds to the spin only while the throttle is held. With the brake held too,
        // this later call decides the spin.
        setWheelSpin(speedEngine + nos);
    }
    tiltSteering();
    if (turnRight) bodyB->ApplyTorque(float(kTiltTorque), true);
    if (turnLeft) bodyB->ApplyTorque(float(-kTiltTorque), true);
    trickDetector();
    const int64_t now = engine::Clock::now();
    boostDecay(now);
    upsideDownRecovery(now);
}

void Bike::setWheelSpin(double spin) {
    frontWheel->SetAngularVelocity(float(spin));
    backWheel->SetAngularVelocity(float(spin));
    if (middleWheel) middleWheel->SetAngularVelocity(float(spin));
}

// Tilt steering by the device's accelerometer; both switches are off in this game.
void Bike::tiltSteering() {
    if (!SharedState::useAccelerometer || !SharedState::controlTypeAccelerometer) return;
    const double tilt = SharedState::tilt;
    if (tilt > 0.2) {
        // The factor grows as the body leans further against the torque: a tilt of 0.5 at 50
        // degrees gives -1.05, but at -10 degrees -0.85.
        bodyDeg = getDegrees(bodyB->GetAngle());
        const double k = bodyDeg > 45 ? -2.1 : bodyDeg > 0 ? -1.9 : -1.7;
        bodyB->ApplyTorque(float(tilt * k), true);
    } else if (tilt < -0.2) {
        bodyDeg = getDegrees(bodyB->GetAngle());
        const double k = bodyDeg < -45 ? -2.1 : bodyDeg < 0 ? -1.9 : -1.7;
        bodyB->ApplyTorque(float(tilt * k), true);
    }
}

// A flip shows as the chassis angle jumping across +-180 degrees between two steps.
void Bike::trickDetector() {
    rot = Rotation(bodyB->GetAngle());
    if (previousRot > 3 && rot < -3 && time == maxtime) {
        if (run_.onTrick) run_.onTrick(false);
        time = 0;
    }
    if (previousRot < -160 && rot > 160 && time == maxtime) {
        if (run_.onTrick) run_.onTrick(true);
        time = 0;
    }
    // Counts calls since the last flip. Until it is back at maxtime no other flip is reported, so
    // rocking about the jump reports once.
    if (time != maxtime) time += 1;
    previousRot = rot;
}

void Bike::boostDecay(int64_t now) {
    if (nos > 0 && double(now) - nosDownTime >= double(kStampMs)) {
        nosDownTime = double(now);
        chassisArt_->setProp(prop::kNos, chassisArt_->prop(prop::kNos) - 1);
    }
    // Reads the prop again, as it may just have dropped. The last units of boost still add spin,
    // but without a flame.
    if (chassisArt_->prop(prop::kNos) < kBoostFlameBelow)
        if (auto f = flame()) f->gotoAndStop(1);
}

// Half a second on its roof, and the truck is thrown back up.
void Bike::upsideDownRecovery(int64_t now) {
    if (!isOnBack) {
        // Any call off the roof refills the count, so the wait must be unbroken.
        chassisArt_->setProp(prop::kOnBack, kOnBackSteps);
        return;
    }
    if (onback > 0 && double(now) - nosDownTimeback >= double(kStampMs)) {
        nosDownTimeback = double(now);
        const double left = chassisArt_->prop(prop::kOnBack) - 1;
        chassisArt_->setProp(prop::kOnBack, left);
        // Reached once per stay on the roof: after this onback reads 0 and the block above is
        // skipped until the truck has been off its roof.
        if (left == 0) {
            bodyB->SetLinearVelocity(b2Vec2(2, -20));
            bodyB->ApplyTorque(-3, true);
        }
    }
}

// ---------------------------------------------------------------- wreck

void Bike::detachBiker() { wreck(expSnd); }

void Bike::detachBikerC() { wreck(sawSnd); }

void Bike::wreck(const std::shared_ptr<engine::Sound>& sound) {
    // Later hits on a wrecked truck do nothing, so the sound plays once and no joint is destroyed
    // twice.
    if (isDead) return;
    isDead = true;
    if (SharedState::soundOn && sound) expCh = sound->play(0, 0, game::kCrashVolume);
    destroyJoint(motor1);
    destroyJoint(motor2);
    // Cleared at once, even if the joints are only queued, so that nothing uses them afterwards.
    motor1 = motor2 = nullptr;
    if (chassisArt_) chassisArt_->gotoAndStop(2);
    if (auto f = flame()) f->gotoAndStop(1);
}

// ---------------------------------------------------------------- angles

double Bike::getDegrees(double angle) { return std::floor(angle / rad); }

double Bike::Rotation(double angle) {
    // fmod keeps the sign of the angle, so both signs need folding into -pi up to, but not
    // including, pi: 3.5 becomes about -2.78, and -4 about 2.28, before the scaling by deg.
    double r = std::fmod(angle, TWO_PI);
    if (r >= 0) {
        if (r >= std::numbers::pi) r -= TWO_PI;
    } else if (r < -std::numbers::pi) {
        r += TWO_PI;
    }
    return r * deg;
}
