// The truck: its rig as the layout art gives it, the control law, the upside-down recovery and
// the wreck, on a real world with a flat ground and the real art.
#include <cmath>
#include <map>
#include <numbers>

#include "TruckWorld.h"

namespace {

// Rig builds every truck number in turn and compares its bodies and joints with a fresh copy of
// the layout art, at 30 art units to the metre. ControlLaw settles truck 0 on the ground, then
// mostly calls getKeys without a world step, so commanded spins, counters and clip frames can be
// read before physics changes them. Timed rules are reached by setting the virtual clock by hand,
// and rare states by writing isOnBack, previousRot or time directly. The wreck tests count joints
// before and after, since Box2D lets a joint go only between world steps.
constexpr double kPi = std::numbers::pi;

// Centre and half extents in metres, in the frame of the body that owns the fixture, so the centre
// is the fixture's offset from the body origin.
struct Box {
    b2Vec2 centre, half;
};

// Takes the bounds of the polygon's vertices: corners from (-1, -0.5) to (1, 0.5) give centre (0,
// 0) and half (1, 0.5). The cast is unchecked, so the fixture must hold a polygon; for a wheel use
// radiusOf.
Box boxOf(b2Fixture* f) {
    auto* poly = static_cast<b2PolygonShape*>(f->GetShape());
    b2Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (int32 i = 0; i < poly->m_count; ++i) {
        lo = b2Min(lo, poly->m_vertices[i]);
        hi = b2Max(hi, poly->m_vertices[i]);
    }
    return {0.5f * (lo + hi), 0.5f * (hi - lo)};
}

// Reads the first fixture only and means a radius only for a circle; on a polygon m_radius is
// Box2D's thin skin.
float radiusOf(b2Body* wheel) { return wheel->GetFixtureList()->GetShape()->m_radius; }

// Every body in the world that carries a clip, by the clip's name.
std::map<std::string, std::vector<b2Body*>> bodiesByName(b2World& world) {
    std::map<std::string, std::vector<b2Body*>> out;
    // The static ground carries a clip too, but the type test drops it, so the counts cover the
    // truck alone. Each dynamic body must have a clip in its user data, because clipOf
    // dereferences it unchecked.
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) out[TruckWorld::clipOf(b).name].push_back(b);
    return out;
}

// The parameter is the truck number, which picks the layout symbol, the wheel frame and the top
// speed.
class Rig : public TruckWorld, public ::testing::WithParamInterface<int32_t> {
protected:
    // Makes a new instance on each call, so a test may read or change it without touching the
    // clips the truck uses.
    std::shared_ptr<engine::MovieClip> layout() const {
        return library_->createAs<engine::MovieClip>("Motocicleta" + std::to_string(GetParam()));
    }
    // Position of a layout child in metres: x = 45 gives 1.5. The child must exist. Tests compare
    // the result with offsets from the chassis origin, which holds only while the truck is
    // unturned.
    b2Vec2 point(const std::string& child) const {
        auto c = layout()->getChildByName(child);
        return b2Vec2(float(c->x / 30), float(c->y / 30));
    }
    // A tenth of a millimetre of slack covers the float rounding of building the truck and
    // shifting it onto the ground.
    void expectNear(b2Vec2 actual, b2Vec2 expected) const {
        EXPECT_NEAR(actual.x, expected.x, 1e-4);
        EXPECT_NEAR(actual.y, expected.y, 1e-4);
    }
};

TEST_P(Rig, BuildsTheBodiesTheLayoutArtAsksFor) {
    const int32_t n = GetParam();
    Bike& truck = makeTruck(n);
    const std::string s = std::to_string(n);
    auto named = bodiesByName(*world_);
    EXPECT_EQ(named["Masina"], std::vector<b2Body*>{truck.bodyB});
    EXPECT_EQ(named["Corp"], std::vector<b2Body*>{truck.bodyB3});
    EXPECT_EQ(named["RoataF"], std::vector<b2Body*>{truck.frontWheel});
    EXPECT_EQ(named["RoataB"], std::vector<b2Body*>{truck.backWheel});
    // Two bodies share this name, so the seven names below stand for eight bodies.
    EXPECT_EQ(named["null"].size(), 2u);
    EXPECT_EQ(named["SuspensieFata" + s].size(), 1u);
    EXPECT_EQ(named["SuspensieSpate" + s].size(), 1u);
    // Catches bodies nobody asked for. It can't catch a missing one, because operator[] above has
    // already added an empty entry for each name looked up; the checks on each name do that.
    EXPECT_EQ(named.size(), 7u);
    // A weld, a bearing and a slider per wheel, the front arm's pin and slider, the back arm's
    // two pins.
    EXPECT_EQ(jointCount(), 9);

    auto art = layout();
    const b2Vec2 origin = truck.bodyB->GetPosition();
    std::vector<Box> chassis;
    for (b2Fixture* f = truck.bodyB->GetFixtureList(); f; f = f->GetNext())
        chassis.push_back(boxOf(f));
    ASSERT_EQ(chassis.size(), 2u);
    // Box2D puts a new fixture at the head of the list, so list order is not a rule to rely on.
    // Sorting by distance from the origin puts the box of "body" first and that of "body2" second.
    if (chassis[0].centre.LengthSquared() > chassis[1].centre.LengthSquared())
        std::swap(chassis[0], chassis[1]);
    auto body = art->getChildByName("body"), body2 = art->getChildByName("body2");
    expectNear(chassis[0].centre, b2Vec2(0, 0));
    // Dividing by 60 is dividing by 30 for metres and by 2 for the half extent: 60 wide gives 2 m,
    // so a half of 1.
    expectNear(chassis[0].half, b2Vec2(float(body->width() / 60), float(body->height() / 60)));
    expectNear(chassis[1].centre, point("body2"));
    expectNear(chassis[1].half, b2Vec2(float(body2->width() / 60), float(body2->height() / 60)));

    auto body3 = art->getChildByName("body3");
    expectNear(truck.bodyB3->GetPosition() - origin, point("body3"));
    expectNear(boxOf(truck.bodyB3->GetFixtureList()).half,
               b2Vec2(float(body3->width() / 60), float(body3->height() / 60)));

    expectNear(truck.backWheel->GetPosition() - origin, point("wheel1"));
    expectNear(truck.frontWheel->GetPosition() - origin, point("wheel2"));
    auto wheelArt = library_->createAs<engine::MovieClip>("WheelFront");
    // Frames count from 1 and trucks from 0. The frame must be chosen before width() is read,
    // since each frame holds a wheel of another size.
    wheelArt->gotoAndStop(n + 1);
    // Half a unit comes off the drawn width before it is halved and scaled: 24.5 wide gives 24 /
    // 60 = 0.4 m.
    const double radius = (wheelArt->width() - 0.5) / 60;
    EXPECT_NEAR(radiusOf(truck.frontWheel), radius, 1e-5);
    EXPECT_NEAR(radiusOf(truck.backWheel), radius, 1e-5);
}

TEST_P(Rig, GivesEveryPartItsMaterialAndKeepsThePartsApart) {
    Bike& truck = makeTruck(GetParam());
    struct Material {
        float density, friction, restitution, damping;
    };
    // Each row gives density, friction, restitution and angular damping; only the wheels are
    // damped.
    const std::vector<std::pair<b2Body*, Material>> parts = {
        {truck.bodyB, {2, 1, 0.3f, 0}},
        {truck.bodyB3, {1, 1, 0, 0}},
        {truck.frontWheel, {2, 3, 0, 1}},
        {truck.backWheel, {2, 3, 0, 1}},
    };
    for (auto& [body, m] : parts) {
        EXPECT_EQ(body->GetAngularDamping(), m.damping) << clipOf(body).name;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            EXPECT_EQ(f->GetDensity(), m.density) << clipOf(body).name;
            EXPECT_EQ(f->GetFriction(), m.friction) << clipOf(body).name;
            EXPECT_FLOAT_EQ(f->GetRestitution(), m.restitution) << clipOf(body).name;
        }
    }
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        // Box2D never lets two fixtures with the same negative group collide. Without this the
        // overlapping wheels, arms and chassis would push each other apart.
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            EXPECT_EQ(f->GetFilterData().groupIndex, -1) << clipOf(b).name;
    }
}

TEST_P(Rig, SlidesEachWheelOutwardsOnlyAndSwingsTheBackArmAtTheFrontJoint) {
    Bike& truck = makeTruck(GetParam());
    // The limits let a wheel travel from 0 to 6 cm along the axis and never back past its built
    // position. The motor pushes it outwards with a force of at most 2, so a heavier load can
    // press it back in.
    for (b2PrismaticJoint* slider : {truck.jointRoataFata, truck.jointRoataSpate}) {
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->GetBodyA(), truck.bodyB);
        EXPECT_NEAR(slider->GetJointTranslation(), 0, 1e-5);
        EXPECT_TRUE(slider->IsLimitEnabled());
        EXPECT_EQ(slider->GetLowerLimit(), 0);
        EXPECT_FLOAT_EQ(slider->GetUpperLimit(), 0.06f);
        EXPECT_TRUE(slider->IsMotorEnabled());
        EXPECT_EQ(slider->GetMaxMotorForce(), 2);
        EXPECT_EQ(slider->GetMotorSpeed(), 1);
    }
    // The slider's axis runs from its joint point towards its wheel.
    const b2Vec2 down =
        truck.frontWheel->GetPosition() - (truck.bodyB->GetPosition() + point("frontJoint"));
    // The local axis can be compared with a world vector only because the chassis has not turned
    // yet: no step has run.
    const b2Vec2 axis = truck.jointRoataFata->GetLocalAxisA();
    // A zero cross product makes the two parallel, and the positive dot product below rules out
    // the opposite direction.
    EXPECT_NEAR(b2Cross(axis, down), 0, 1e-4);
    EXPECT_GT(b2Dot(axis, down), 0);
    EXPECT_EQ(truck.motor1->GetBodyA(), truck.backWheel);
    EXPECT_EQ(truck.motor2->GetBodyA(), truck.frontWheel);
    expectNear(truck.motor2->GetAnchorA(), truck.frontWheel->GetPosition());

    const std::string s = std::to_string(GetParam());
    b2Body* backArm = bodiesByName(*world_)["SuspensieSpate" + s].front();
    int32_t pinsOnChassis = 0;
    // The arm's joint list also holds its pin to another body, so joints that don't lead to the
    // chassis are skipped before counting.
    for (b2JointEdge* e = backArm->GetJointList(); e; e = e->next) {
        if (e->other != truck.bodyB) continue;
        ++pinsOnChassis;
        EXPECT_EQ(e->joint->GetType(), e_revoluteJoint);
        expectNear(e->joint->GetAnchorA(), truck.bodyB->GetPosition() + point("frontJoint"));
    }
    EXPECT_EQ(pinsOnChassis, 1);
}

TEST_P(Rig, SetsUpTheClipsTheDisplayAndTheRulesUse) {
    const int32_t n = GetParam();
    Bike& truck = makeTruck(n);
    EXPECT_FALSE(truck.isOnBack);
    // Compares addresses, not values: the truck must refer to row n of the table itself, and a
    // copy with equal numbers would fail.
    EXPECT_EQ(&truck.spec(), &TruckTable::all()[size_t(n)]) << "the rig reads its own row";
    EXPECT_EQ(truck.life, 10);
    EXPECT_EQ(truck.speedEngine, 0);
    // A third of the top spin per step, so truck 0 gains 40 / 3, about 13.33.
    EXPECT_DOUBLE_EQ(truck.acceleration, kTopSpeed[n] / 3);
    auto& chassis = *truck.chassisClip();
    EXPECT_EQ(chassis.prop("finished", -1), 0);
    EXPECT_EQ(chassis.prop("nos", -1), 0);
    EXPECT_EQ(chassis.prop("onback", -1), 15);
    EXPECT_EQ(chassis.currentFrame(), 1);
    ASSERT_TRUE(chassis.child<engine::MovieClip>("nosE"));
    EXPECT_EQ(chassis.child<engine::MovieClip>("nosE")->currentFrame(), 1);
    EXPECT_EQ(clipOf(truck.frontWheel).currentFrame(), n + 1);
    EXPECT_EQ(clipOf(truck.backWheel).currentFrame(), n + 1);
    // This body's clip is in no display list, which is why "Corp" is also absent from the drawn
    // names below.
    EXPECT_EQ(clipOf(truck.bodyB3).parent(), nullptr);

    const std::string s = std::to_string(n);
    std::vector<std::string> moved;
    // The exact order is checked as well as the names, so adding the bodies to the list in another
    // order fails here.
    for (b2Body* b : run_->dinamicObjects) moved.push_back(clipOf(b).name);
    EXPECT_EQ(moved, (std::vector<std::string>{"SuspensieFata" + s, "SuspensieSpate" + s, "Masina",
                                               "RoataB", "RoataF"}));
    // The level clip was the topmost child: the truck goes above it, not under its scenery.
    std::vector<std::string> drawn;
    for (auto& c : container_->children()) drawn.push_back(c->name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"graphics", "Masina", "RoataF", "RoataB",
                                               "SuspensieFata" + s, "SuspensieSpate" + s}));
}

// Leaning is the driver's main tool: a tilt held for a second in the air turns every truck by at
// least 45 degrees (the torque is the same for all of them, so this is a limit on their size),
// and the truck is short enough to see the ground ahead: at most 15% of a 16:9 screen's view.
TEST_P(Rig, AHeldTiltTurnsItFortyFiveDegreesInASecondAndTheRoadAheadStaysInView) {
    Bike& truck = makeTruck(GetParam());
    // With y down, -60 is 60 m up. One second of free fall covers about 5 m, so no contact can
    // disturb the turn.
    shiftTruck(b2Vec2(0, -60));  // well clear of the ground for the whole second
    const double before = truck.bodyB->GetAngle();
    // Thirty frames of 1/30 s with only the right key held make the one second; with y down a
    // right tilt raises the angle.
    for (int32_t i = 0; i < 30; ++i) frame(false, false, false, true);
    const double turned = (truck.bodyB->GetAngle() - before) * 180 / kPi;
    EXPECT_GE(turned, 45);
    RecordProperty("degrees_in_one_second", std::to_string(turned));

    // The truck as drawn: the chassis art about the chassis origin, the wheels about their
    // centres, in level-container units (the level is drawn at 2.6, a 16:9 view is 933 wide).
    const auto art = truck.chassisClip()->localBounds();
    const double r = radiusOf(truck.frontWheel) * 30;
    const double ox = truck.bodyB->GetPosition().x * 30;
    const double front =
        std::max(art.x + art.width, truck.frontWheel->GetPosition().x * 30 - ox + r);
    const double back = std::min(art.x, truck.backWheel->GetPosition().x * 30 - ox - r);
    // At the limit of 0.15 the length may be 0.15 * 933 / 2.6, about 53.8 units or 1.79 m.
    const double share = (front - back) * 2.6 / 933;
    EXPECT_LE(share, 0.15);
    RecordProperty("share_of_the_16_9_view", std::to_string(share));
}

// The end of the range is excluded: trucks 0 to 4, one for each entry of kTopSpeed.
INSTANTIATE_TEST_SUITE_P(Trucks, Rig, ::testing::Range(0, 5));

// The art: five different trucks, the faster ones on bigger wheels, each with its flame and its
// wrecked frame, and a cabin that is what touches the ground when the truck lies on its roof.
TEST_F(TruckWorld, TheArtGivesFiveTrucksThatLandOnTheirCabin) {
    auto wheels = library_->createAs<engine::MovieClip>("WheelFront");
    auto back = library_->createAs<engine::MovieClip>("WheelBack");
    ASSERT_EQ(wheels->totalFrames(), 5);
    ASSERT_EQ(back->totalFrames(), 5);
    double lastRadius = 0, lastWheelbase = 0;
    for (int32_t n = 0; n < 5; ++n) {
        SCOPED_TRACE("truck " + std::to_string(n));
        wheels->gotoAndStop(n + 1);
        const double radius = (wheels->width() - 0.5) / 60;
        EXPECT_GT(radius, lastRadius);
        lastRadius = radius;

        auto layout = library_->createAs<engine::MovieClip>("Motocicleta" + std::to_string(n));
        ASSERT_TRUE(layout);
        for (const char* child :
             {"body", "body2", "body3", "wheel1", "wheel2", "backJoint", "frontJoint"})
            EXPECT_TRUE(layout->getChildByName(child)) << child;
        // Top edge of a child whose origin is at its centre. As y points down, the smaller value
        // is the higher edge.
        auto top = [&](const char* c) {
            auto o = layout->getChildByName(c);
            return o->y - o->height() / 2;
        };
        EXPECT_LT(top("body3"), top("body"));
        EXPECT_LT(top("body3"), top("body2"));
        const double wheelbase =
            (layout->getChildByName("wheel2")->x - layout->getChildByName("wheel1")->x) / 30;
        EXPECT_GT(wheelbase, 0.9);
        // The wheelbase need not grow with the number, but may fall by at most 0.15 m from one
        // truck to the next: after 1.20 the next must reach 1.05.
        EXPECT_GE(wheelbase, lastWheelbase - 0.15);
        lastWheelbase = wheelbase;

        auto body = library_->createAs<engine::MovieClip>("CorpMotocicleta" + std::to_string(n));
        ASSERT_TRUE(body);
        // Frame 1 is the whole truck and frame 2 the wreck that detachBiker switches to.
        EXPECT_EQ(body->totalFrames(), 2);
        EXPECT_GT(body->width() / 30, 1.4);
        EXPECT_LT(body->width() / 30, 1.9);
        auto flame = body->child<engine::MovieClip>("nosE");
        ASSERT_TRUE(flame);
        EXPECT_EQ(flame->totalFrames(), 2);
        EXPECT_EQ(flame->width(), 0) << "the flame is out on frame 1";
        flame->gotoAndStop(2);
        EXPECT_GT(flame->width(), 0);
        for (const char* arm : {"SuspensieFata", "SuspensieSpate"})
            EXPECT_TRUE(library_->has(arm + std::to_string(n))) << arm;
    }
}

TEST_F(TruckWorld, ATruckWithoutItsArtSaysSoAndStillDrives) {
    engine::Library empty;
    // Swaps the global instance only; services.library still points at the full library. The empty
    // one lives on this test's stack, so the last line puts the real one back before it goes.
    engine::Library::setInstance(&empty);
    // The capture has to surround makeTruck, since the messages are written while the rig is
    // built.
    testing::internal::CaptureStderr();
    Bike& truck = makeTruck(2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("truck: no art for 'Motocicleta2'"), std::string::npos) << said;
    EXPECT_NE(said.find("'body3'"), std::string::npos) << said;
    EXPECT_NE(said.find("WheelFront"), std::string::npos) << said;
    EXPECT_EQ(jointCount(), 9);
    // Two seconds of full throttle. A part built with a bad size or mass would soon show up as a
    // position that is not finite.
    for (int32_t i = 0; i < 60; ++i) frame(true);
    EXPECT_TRUE(std::isfinite(truck.bodyB->GetPosition().x));
    EXPECT_GT(radiusOf(truck.frontWheel), 0);
    engine::Library::setInstance(library_.get());
}

// ---------------------------------------------------------------- the control law

class ControlLaw : public TruckWorld {
protected:
    // The base SetUp must come first, as it makes the world the truck is built in. Five frames let
    // the truck settle on its wheels and leave the clock at 166 ms, well before the times the
    // tests set.
    void SetUp() override {
        TruckWorld::SetUp();
        truck_ = &makeTruck(0);
        settle(5);
    }
    // One control step with no world step, so the spins read back are the commanded ones.
    void keys(bool up, bool down, bool handbrake = false) {
        truck_->getKeys(up, down, false, false, false, handbrake);
    }
    double front() const { return truck_->frontWheel->GetAngularVelocity(); }
    double back() const { return truck_->backWheel->GetAngularVelocity(); }
    engine::MovieClip& chassis() { return *truck_->chassisClip(); }
    engine::MovieClip& flame() { return *chassis().child<engine::MovieClip>("nosE"); }
    // Holds until the next step(), which sets the clock from the frame count again; keys() leaves
    // it alone.
    void at(int64_t ms) { engine::Clock::setVirtualTime(ms); }

    // Not owned: run_->masina keeps the truck alive. The pointer is dead after TearDown, and SetUp
    // sets it anew.
    Bike* truck_ = nullptr;
};

TEST_F(TruckWorld, ThreeAcceleratingStepsReachTheTopSpinOfEveryTruck) {
    for (int32_t n = 0; n < 5; ++n) {
        Bike truck(*run_, 30, container_);
        run_->masina.reset();
        truck.setProperties(b2Vec2(float(10 * n), 0), "", n, kTopSpeed[n], 2);
        const double s = kTopSpeed[n];
        // For truck 0 this is 13.33, 26.67, 40 and 40 again: the fourth step shows that the
        // command is capped.
        const double expected[] = {s / 3, s / 3 + s / 3, s, s};
        for (double e : expected) {
            truck.getKeys(true, false, false, false, false, false);
            EXPECT_EQ(truck.speedEngine, e) << "truck " << n;
            EXPECT_FLOAT_EQ(truck.frontWheel->GetAngularVelocity(), float(e));
            EXPECT_FLOAT_EQ(truck.backWheel->GetAngularVelocity(), float(e));
        }
    }
}

TEST_F(ControlLaw, BrakingStopsTheWheelsThenReversesAtHalfTheTopSpin) {
    for (int i = 0; i < 3; ++i) keys(true, false);
    keys(false, false);
    EXPECT_EQ(truck_->speedEngine, 40) << "coasting keeps the command";
    // From a forward command the first braking step only stops the wheels; the reverse starts with
    // the next one.
    keys(false, true);
    EXPECT_EQ(truck_->speedEngine, 0);
    EXPECT_EQ(front(), 0);
    // The command falls by 13.33 a step to -40 and stays there, while the wheels get half of it:
    // -6.67, -13.33, -20, -20.
    const double expected[] = {-40.0 / 3, -40.0 / 3 * 2, -40, -40};
    for (double e : expected) {
        keys(false, true);
        EXPECT_DOUBLE_EQ(truck_->speedEngine, e);
        EXPECT_FLOAT_EQ(front(), float(e / 2));
        EXPECT_FLOAT_EQ(back(), float(e / 2));
    }
    // The boost is added to the spin and not to the command, so a command of 0 still turns the
    // wheels at 20.
    chassis().setProp("nos", 20);
    keys(true, false);
    EXPECT_EQ(truck_->speedEngine, 0) << "the accelerator first ends the reverse";
    EXPECT_EQ(front(), 20) << "and the wheels turn with the boost alone";
}

TEST_F(ControlLaw, BothPedalsAndTheHandbrakeLetTheAcceleratorSpeakLast) {
    keys(true, true);
    EXPECT_EQ(truck_->speedEngine, 0) << "the brake pulls to -a, the accelerator back to 0";
    EXPECT_EQ(front(), 0);
    keys(true, false);
    keys(true, true);
    EXPECT_FLOAT_EQ(front(), float(40.0 / 3))
        << "the brake stops the command, the accelerator adds a";

    // No pedal gives a spin of 7, so the zeros read below must come from the handbrake step
    // itself.
    truck_->frontWheel->SetAngularVelocity(7);
    truck_->backWheel->SetAngularVelocity(7);
    keys(false, false, true);
    EXPECT_EQ(front(), 0);
    EXPECT_EQ(back(), 0);
    // Two steps are needed because the handbrake stopped the wheels but left the command at 13.33.
    // The first brings the command to 0, the second to -13.33, which turns the wheels at -6.67.
    keys(false, true, true);
    keys(false, true, true);
    EXPECT_LT(front(), 0) << "the brake still reverses with the handbrake held";
}

TEST_F(ControlLaw, TheBoostBurnsDownOncePerThirtyMillisecondsWhetherUsedOrNot) {
    at(1000);
    chassis().setProp("nos", 34);
    flame().gotoAndStop(2);
    keys(false, false);
    EXPECT_EQ(chassis().prop("nos"), 33);
    keys(false, false);
    EXPECT_EQ(chassis().prop("nos"), 33) << "same millisecond: no second decrement";
    // 29 ms after the decrement stamped at 1000, one short of the interval; 1030 is the first time
    // that counts.
    at(1029);
    keys(false, false);
    EXPECT_EQ(chassis().prop("nos"), 33);
    int64_t t = 1030;
    // Steps 33 ms apart are each past the interval, so every pass takes one off: eight passes from
    // 32 to 25, ending with t at 1294.
    for (double left = 32; left >= 25; --left, t += 33) {
        at(t);
        keys(false, false);
        EXPECT_EQ(chassis().prop("nos"), left);
        EXPECT_EQ(flame().currentFrame(), 2) << "still burning at " << left;
    }
    // The boost is 25 when this step starts, so the spin is 13.33 + 25 = 38.33, and only then does
    // it drop to 24 and put the flame out.
    at(t);
    keys(true, false);
    EXPECT_EQ(chassis().prop("nos"), 24);
    EXPECT_EQ(flame().currentFrame(), 1) << "out below 25";
    EXPECT_FLOAT_EQ(front(), float(40.0 / 3 + 25))
        << "the spin takes the boost read before the decrement";
}

TEST_F(ControlLaw, AFrozenGameMovesNothingAndStampsNothing) {
    // Each flag is raised alone, so any one of them must be enough to freeze the control step.
    for (auto* flag :
         {&SharedState::pauzaOn, &SharedState::exitScreenPop, &SharedState::bigAdContainerOn}) {
        *flag = true;
        // Far more than 30 ms since the last stamp, so a decrement is due and only the freeze
        // holds it back.
        at(5000);
        chassis().setProp("nos", 20);
        truck_->frontWheel->SetAngularVelocity(3);
        keys(true, false);
        EXPECT_EQ(truck_->speedEngine, 0);
        EXPECT_EQ(front(), 3);
        EXPECT_EQ(chassis().prop("nos"), 20);
        *flag = false;
    }
    keys(false, false);
    // The clock still reads 5000. Had a frozen step stamped that time, no time would have passed
    // and the boost would have stayed at 20.
    EXPECT_EQ(chassis().prop("nos"), 19) << "the first step after the freeze decrements at once";
}

TEST_F(ControlLaw, TiltTorquesTurnTheTruckAndCancelOut) {
    // Each case from the same fresh truck, lifted clear of the ground: the runs repeat exactly.
    const auto spinAfter = [&](bool left, bool right) {
        // Rebuilding the fixture replaces truck_ as well, so the lambda reads the pointer only
        // after SetUp.
        TearDown();
        SetUp();
        shiftTruck(b2Vec2(0, -50));
        // A full frame, not keys(): a torque changes the angular velocity only when the world
        // steps.
        frame(false, false, left, right);
        return truck_->bodyB->GetAngularVelocity();
    };
    // The spin a falling truck picks up with no key held; subtracting it leaves the effect of the
    // tilt alone.
    const double none = spinAfter(false, false);
    EXPECT_GT(spinAfter(false, true) - none, 0.005) << "right: clockwise";
    EXPECT_LT(spinAfter(true, false) - none, -0.005) << "left: counter-clockwise";
    EXPECT_NEAR(spinAfter(true, true), none, 1e-5);
}

TEST_F(ControlLaw, AfterFifteenStepsOnItsRoofTheTruckIsThrownUp) {
    // Set by hand, and it stays set because keys() runs no world step in which a contact could
    // change it.
    run_->masina->isOnBack = true;
    for (int32_t i = 1; i <= 14; ++i) {
        at(10000 + 40 * i);
        keys(false, false);
        // The counter starts at 15 and loses one per step on the roof, so it reads 1 after the
        // fourteenth.
        EXPECT_EQ(chassis().prop("onback"), 15 - i);
    }
    EXPECT_GT(truck_->bodyB->GetLinearVelocity().y, -1);
    at(10000 + 40 * 15);
    keys(false, false);
    EXPECT_EQ(chassis().prop("onback"), 0);
    EXPECT_FLOAT_EQ(truck_->bodyB->GetLinearVelocity().x, 2);
    // Upwards, as y points down. The kick comes on the step that brings the counter to 0.
    EXPECT_FLOAT_EQ(truck_->bodyB->GetLinearVelocity().y, -20);
    // Clears the first kick so that a second one would be visible.
    truck_->bodyB->SetLinearVelocity(b2Vec2(0, 0));
    at(10000 + 40 * 16);
    keys(false, false);
    EXPECT_EQ(chassis().prop("onback"), 0) << "no second kick while still on the roof";
    EXPECT_EQ(truck_->bodyB->GetLinearVelocity().y, 0);

    // One step off the roof fills the counter again, which makes another kick possible.
    run_->masina->isOnBack = false;
    keys(false, false);
    EXPECT_EQ(chassis().prop("onback"), 15);
}

TEST_F(ControlLaw, FourteenStepsOnTheRoofAndOffAgainGiveNoKick) {
    run_->masina->isOnBack = true;
    for (int32_t i = 1; i <= 14; ++i) {
        at(10000 + 40 * i);
        keys(false, false);
    }
    // The counter stands at 1 here. Leaving the roof restores all 15 steps instead of carrying the
    // remainder over to the next fall.
    run_->masina->isOnBack = false;
    keys(false, false);
    EXPECT_EQ(chassis().prop("onback"), 15);
    EXPECT_GT(truck_->bodyB->GetLinearVelocity().y, -1);
}

TEST(BikeAngles, RotationWrapsIntoMinusHalfTurnToHalfTurn) {
    // The result lies in [-180, 180): half a turn either way gives -180, and 270 degrees becomes
    // -90. Angles already in range, such as 0.5 rad, pass unchanged.
    const std::vector<std::pair<double, double>> cases = {
        {kPi, -180},       {-kPi, -180}, {3 * kPi / 2, -90},    {-3 * kPi / 2, 90},
        {5 * kPi / 2, 90}, {2 * kPi, 0}, {0.5, 0.5 * Bike::deg}};
    for (auto [angle, degrees] : cases) EXPECT_NEAR(Bike::Rotation(angle), degrees, 1e-9) << angle;
    // -0.001 rad is about -0.057 degrees and gives -1, where cutting off the fraction would give
    // 0.
    EXPECT_EQ(Bike::getDegrees(-0.001), -1);
    EXPECT_EQ(Bike::getDegrees(kPi / 4), 45);
}

TEST_F(ControlLaw, AFlipThroughUpsideDownIsPraisedOnceTheDetectorHasRested) {
    // Going from 170 to -170 is a turn of only 20 degrees across upside down, and that change of
    // sign is what the detector looks for. The counter at 39 is one step short of the rest it
    // needs.
    truck_->previousRot = 170;
    truck_->time = 39;
    turnTruck(-170 * kPi / 180);
    keys(false, false);
    EXPECT_TRUE(praised_.empty()) << "no trick noticed before 40 steps";
    EXPECT_EQ(truck_->time, 40);

    // Sets up the same crossing again, now with the counter at 40, so this time it is noticed.
    truck_->previousRot = 170;
    keys(false, false);
    ASSERT_EQ(praised_.size(), 1u);
    EXPECT_GE(praised_[0], 0);
    EXPECT_LE(praised_[0], 7);
    // The count starts over with the trick, so the next one must wait out the rest again.
    EXPECT_EQ(truck_->time, 1);
}

// ---------------------------------------------------------------- the wreck

TEST_F(ControlLaw, TheWreckTakesTheWheelBearingsOffOnceWithItsSound) {
    const int32_t joints = jointCount();
    truck_->detachBiker();
    EXPECT_TRUE(truck_->isDead);
    // The two bearings, motor1 and motor2, are gone and the sliders, weld and arm pins stay: 9
    // joints become 7. No step is running, so the removal happens at once.
    EXPECT_EQ(jointCount(), joints - 2);
    EXPECT_EQ(truck_->motor1, nullptr);
    EXPECT_EQ(truck_->motor2, nullptr);
    EXPECT_EQ(chassis().currentFrame(), 2);
    EXPECT_EQ(flame().currentFrame(), 1);
    EXPECT_EQ(playing("Explosion"), 1);

    // Once the truck is dead both calls do nothing, whichever came first: no joint is removed
    // twice and no second sound starts.
    truck_->detachBiker();
    truck_->detachBikerC();
    EXPECT_EQ(jointCount(), joints - 2);
    EXPECT_EQ(playing("Explosion"), 1);
    EXPECT_EQ(playing("Saw"), 0);

    // These frames also run the control step, which has to cope with motor1 and motor2 being null.
    settle(30);  // the wheels hang on their arms now, and nothing breaks
    EXPECT_TRUE(std::isfinite(truck_->frontWheel->GetPosition().y));
}

TEST_F(ControlLaw, TheHazardWreckPlaysTheSawAndSilenceKeepsTheWreck) {
    truck_->detachBikerC();
    EXPECT_EQ(playing("Saw"), 1);
    EXPECT_EQ(playing("Explosion"), 0);

    // A truck can be wrecked only once, so the silent case needs a new one.
    TearDown();
    SetUp();
    // Must follow SetUp, which turns the sound on.
    SharedState::soundOn = false;
    truck_->detachBiker();
    EXPECT_TRUE(truck_->isDead);
    EXPECT_EQ(chassis().currentFrame(), 2);
    EXPECT_EQ(playing("Explosion"), 0);
}

TEST_F(ControlLaw, ABearingRemovalAskedForDuringAStepWaitsForTheStepToEnd) {
    const int32_t joints = jointCount();
    // The hazard is met inside the world step, where Box2D refuses to remove joints.
    addStatic("butoi", truck_->frontWheel->GetPosition() + b2Vec2(0.2f, 0), 0.3f, 0.3f);
    // The box reaches from 0.1 m left to 0.5 m right of the wheel's centre, so the contact begins
    // in this very step. The world is stepped directly because step() would call afterStep itself
    // and hide the waiting state.
    world_->Step(1.0f / 30, 6, 2);
    // The truck counts as dead from the contact on; only the joints wait.
    EXPECT_TRUE(truck_->isDead);
    EXPECT_TRUE(truck_->hasPendingJoints());
    EXPECT_EQ(jointCount(), joints);
    truck_->afterStep();
    EXPECT_FALSE(truck_->hasPendingJoints());
    EXPECT_EQ(jointCount(), joints - 2);
    // The queue was emptied by the first call, so a repeat must not touch the removed joints
    // again.
    truck_->afterStep();
    EXPECT_EQ(jointCount(), joints - 2);
}

}  // namespace
