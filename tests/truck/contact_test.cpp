// The contact rules: each rule with the two bodies in both orders (a contact made by hand
// hands the fixtures over in the order asked for), then the rules as a real world step meets
// them while the truck drives and lands on its roof.
#include <numbers>
#include <stdexcept>

#include "TruckWorld.h"

namespace {

// A contact between two given fixtures in a given order, as Box2D would report it.
class HandContact : public b2Contact {
public:
    // Both child indices are 0, the only child that polygon and circle shapes have. The contact
    // never enters the world's own list, so the step neither sees it nor reports its end.
    HandContact(b2Fixture* a, b2Fixture* b) : b2Contact(a, 0, b, 0) {}
    // Pure virtual in b2Contact, so it needs a body; the tests call the listener directly and no
    // manifold is ever computed.
    void Evaluate(b2Manifold*, const b2Transform&, const b2Transform&) override {}
};

// Each test runs twice: with false the fixtures go in as listed, with true they are swapped. A
// rule that looks at only one side of the contact therefore fails in one of the two runs.
class Rules : public TruckWorld, public ::testing::WithParamInterface<bool> {
protected:
    // The base class goes first because the truck and ground_ need its world. One test calls this
    // again by hand, so everything set here must be replaced, not added to.
    void SetUp() override {
        TruckWorld::SetUp();
        truck_ = &makeTruck(0);
        terrain_ = ground_;
    }

    // A body far from the truck, so that only the contacts made here reach the rules.
    b2Body* thing(const std::string& name) {
        // The counter moves each thing 10 further along: x is 100, then 110, then 120. It is not
        // reset by SetUp, which does no harm as only the spacing matters.
        return addStatic(name, b2Vec2(float(100 + 10 * things_++), -40), 0.5f, 0.5f, true);
    }
    // The contact of the two bodies' first fixtures, in the order of the test's parameter.
    void begin(b2Body* a, b2Body* b) {
        HandContact c = contact(a, b);
        listener_->BeginContact(&c);
    }
    void end(b2Body* a, b2Body* b) {
        HandContact c = contact(a, b);
        listener_->EndContact(&c);
    }
    // Box2D puts new fixtures at the head of a body's list, so the one taken is the last created.
    // Both bodies need at least one fixture, since the b2Contact constructor reads their friction.
    HandContact contact(b2Body* a, b2Body* b) {
        b2Fixture* fa = a->GetFixtureList();
        b2Fixture* fb = b->GetFixtureList();
        return GetParam() ? HandContact(fb, fa) : HandContact(fa, fb);
    }

    engine::MovieClip& chassis() { return *truck_->chassisClip(); }
    // Looked up afresh on every call and dereferenced unchecked, so it fits only a chassis that
    // has this child.
    engine::MovieClip& flame() { return *chassis().child<engine::MovieClip>("nosE"); }
    // The order matters to the hazard test, which picks parts by index 0 to 2. Built on each call
    // because the bodies are new after every SetUp.
    std::vector<b2Body*> wheelsAndChassis() const {
        return {truck_->frontWheel, truck_->backWheel, truck_->bodyB};
    }

    // Not owned, and stale once TearDown has run until SetUp fills it in again.
    Bike* truck_ = nullptr;
    b2Body* terrain_ = nullptr;
    int32_t things_ = 0;
};

// A device that takes sounds in but throws when one is played.
class ThrowingBackend : public engine::SoundBackend {
public:
    // Loading and length succeed, so the fault comes only when a rule starts a sound, in the
    // middle of a contact.
    int32_t load(const std::string&, std::string&) override { return 0; }
    double length(int32_t) const override { return 1000; }
    bool start(int32_t, int32_t, double, int32_t, double) override {
        throw std::runtime_error("the audio device is gone");
    }
    void stop(int32_t) override {}
    void setVolume(int32_t, double) override {}
    std::vector<int32_t> takeFinished() override { return {}; }
    double now() const override { return 0; }
};

TEST_P(Rules, AFaultFromBelowIsToldAndTheRestOfTheContactDropped) {
    engine::SoundSystem broken(std::make_unique<ThrowingBackend>(), VM_SOUND_DIR);
    // Must be in place before the listener below is constructed, and must be undone before the
    // local sound system is destroyed at the end of the test.
    engine::Services::get().sound = &broken;
    custom_contact_listener rules(*run_);  // takes its sounds from the broken device
    b2Body* star = thing("star");
    HandContact c = contact(truck_->bodyB3, star);
    ::testing::internal::CaptureStderr();
    rules.BeginContact(&c);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Put back before the checks, so that nothing later, TearDown included, reaches the broken
    // system.
    engine::Services::get().sound = sound_.get();
    EXPECT_FALSE(clipOf(star).visible) << "the steps before the fault stand";
    EXPECT_EQ(run_->stars, 1);
    // The names follow the fixtures: as listed the cabin, named Corp, is first; swapped, the star
    // is.
    EXPECT_EQ(log, std::string("contact rules: ") +
                       (GetParam() ? "star and Corp" : "Corp and star") +
                       ": the audio device is gone; the rest of this contact is dropped\n");
}

TEST_P(Rules, EachRoofHitCostsALifeAndTheCabinLeavingClearsTheRoofFlag) {
    begin(truck_->bodyB3, terrain_);
    // The life starts at 10, so the first hit leaves 9 and the second, below, 8.
    EXPECT_EQ(truck_->life, 9);
    EXPECT_TRUE(run_->masina->isOnBack);
    EXPECT_EQ(hudLife(), "9");
    EXPECT_FALSE(run_->fall);
    EXPECT_FALSE(truck_->isDead);
    // A different body with the same name as a piece of ground: the rule goes by the name, not by
    // the body.
    b2Body* other = thing("terrain");
    begin(truck_->bodyB3, other);
    EXPECT_EQ(truck_->life, 8) << "a second segment is a second hit";
    end(truck_->bodyB3, other);
    // The contact with terrain_ has not ended here, so the flag is a plain switch and not a count
    // of segments touched.
    EXPECT_FALSE(run_->masina->isOnBack) << "leaving any one segment clears the flag";
}

TEST_P(Rules, TheLastLifeWrecksTheTruckOnceAndTheHudStopsAtZero) {
    // One life left, so that a single hit takes it from 1 to 0 and sets off the wreck.
    truck_->life = 1;
    begin(truck_->bodyB3, terrain_);
    EXPECT_EQ(truck_->life, 0);
    EXPECT_TRUE(run_->fall);
    EXPECT_TRUE(truck_->isDead);
    EXPECT_EQ(chassis().currentFrame(), 2);
    EXPECT_EQ(playing("Explosion"), 1);
    EXPECT_EQ(hudLife(), "0");

    begin(truck_->bodyB3, terrain_);
    begin(truck_->bodyB3, terrain_);
    // The life itself is not held at zero: two more hits take it through -1 to -2, and only the
    // displayed text stops at 0.
    EXPECT_EQ(truck_->life, -2);
    EXPECT_EQ(hudLife(), "0");
    EXPECT_EQ(playing("Explosion"), 1) << "no second crash sound";
}

TEST_P(Rules, TheHazardWrecksTheTruckAtOnceByEveryWheelAndTheChassis) {
    for (int32_t part = 0; part < 3; ++part) {
        // Each part needs an unwrecked truck, so the fixture is rebuilt by hand. The framework's
        // own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        b2Body* hazard = thing("butoi");
        const int32_t joints = jointCount();
        begin(wheelsAndChassis()[part], hazard);
        EXPECT_EQ(truck_->life, 0);
        EXPECT_TRUE(run_->fall);
        EXPECT_EQ(hudLife(), "0");
        EXPECT_TRUE(truck_->isDead);
        // The world is not locked outside a step, so joints can be destroyed within the call. This
        // truck has 9, which leaves 7.
        EXPECT_EQ(jointCount(), joints - 2) << "outside a step the bearings go at once";
        EXPECT_EQ(playing("Saw"), 1);

        // A roof hit on a wreck still takes a life, from 0 to -1, but the wreck is not run again
        // and so brings no Explosion.
        begin(truck_->bodyB3, terrain_);
        EXPECT_EQ(truck_->life, -1);
        EXPECT_EQ(playing("Explosion"), 0);
        EXPECT_EQ(playing("Saw"), 1);
    }
}

TEST_P(Rules, TheCabinAloneSetsOffNothingButTheRoofAndTheStars) {
    for (const char* name : {"butoi", "checkPoint", "finish", "nos", "nos1", "death"}) {
        b2Body* other = thing(name);
        begin(truck_->bodyB3, other);
        EXPECT_EQ(truck_->life, 10) << name;
        EXPECT_FALSE(run_->fall) << name;
        EXPECT_FALSE(run_->levelPass) << name;
        // fallNr starts at 1, so an unchanged 1 means that no checkpoint was counted.
        EXPECT_EQ(run_->fallNr, 1) << name;
        EXPECT_EQ(chassis().prop("nos"), 0) << name;
        EXPECT_EQ(clipOf(other).prop("hit"), 0) << name;
    }
    EXPECT_TRUE(sound_->playing().empty());
}

TEST_P(Rules, ACheckpointCountsOnceWhicheverPartTouchesIt) {
    b2Body* checkpoint = thing("checkPoint");
    // The clip's own hit value is the once-only mark: 0 lets the first touch count and set it to
    // 1, and later touches by other parts change nothing.
    clipOf(checkpoint).setProp("hit", 0);
    begin(truck_->frontWheel, checkpoint);
    EXPECT_EQ(run_->fallNr, 2);
    EXPECT_EQ(clipOf(checkpoint).prop("hit"), 1);
    begin(truck_->bodyB, checkpoint);
    begin(truck_->backWheel, checkpoint);
    EXPECT_EQ(run_->fallNr, 2);
    // The mark belongs to each checkpoint, so a second body counts again, from 2 to 3.
    begin(truck_->backWheel, thing("checkPoint"));
    EXPECT_EQ(run_->fallNr, 3);
}

TEST_P(Rules, ADeathBodySetsTheWreckFlagOnly) {
    begin(truck_->backWheel, thing("death"));
    EXPECT_TRUE(run_->fall);
    EXPECT_EQ(truck_->life, 10);
    EXPECT_FALSE(truck_->isDead);
    // The leading blank belongs to the text the display starts with; a rule that writes the life
    // writes it without one. The blank thus shows that nothing was written.
    EXPECT_EQ(hudLife(), " 10");
    EXPECT_EQ(jointCount(), 9);
}

TEST_P(Rules, OnlyTheChassisReachesTheFinish) {
    b2Body* finish = thing("finish");
    begin(truck_->frontWheel, finish);
    begin(truck_->backWheel, finish);
    EXPECT_FALSE(run_->levelPass);
    begin(truck_->bodyB, finish);
    EXPECT_TRUE(run_->levelPass);
    EXPECT_EQ(chassis().prop("finished"), 1);

    // Cleared by hand, so that a level wrongly passed by the bot would show.
    run_->levelPass = false;
    b2Body* bot = thing("Bot");
    begin(bot, finish);
    EXPECT_EQ(clipOf(bot).prop("finished"), 1);
    EXPECT_FALSE(run_->levelPass);
}

TEST_P(Rules, AStarIsCollectedOnceWithItsSound) {
    b2Body* star = thing("star");
    begin(truck_->bodyB3, star);
    EXPECT_FALSE(clipOf(star).visible);
    EXPECT_EQ(run_->stars, 1);
    EXPECT_EQ(run_->interfata->child<engine::TextField>("stars")->text(), "Stars:1");
    EXPECT_EQ(playing("Colect"), 1);
    // Another part touches the same star: the count and the sound must both stay at one.
    begin(truck_->frontWheel, star);
    EXPECT_EQ(run_->stars, 1);
    EXPECT_EQ(playing("Colect"), 1);
}

TEST_P(Rules, ABoostIsSetNotAddedAndSoundsOnlyWhenTheFlameWasOut) {
    b2Body* nos = thing("nos");
    b2Body* nos1 = thing("nos1");
    begin(truck_->bodyB, nos);
    // The two boosts set 20 and 34. Were they added up, the next checks would find 54 and 74
    // instead of 34 and 20.
    EXPECT_EQ(chassis().prop("nos"), 20);
    EXPECT_EQ(flame().currentFrame(), 2);
    EXPECT_EQ(playing("Laser"), 1);
    begin(truck_->bodyB, nos1);
    EXPECT_EQ(chassis().prop("nos"), 34);
    EXPECT_EQ(playing("Laser"), 1) << "the flame was burning: silent";
    begin(truck_->bodyB, nos);
    EXPECT_EQ(chassis().prop("nos"), 20) << "a small boost lowers a big one";

    // Only the flame's frame is put back while the boost is still 20, so the second Laser shows
    // that the sound depends on the frame and not on the boost left.
    flame().gotoAndStop(1);
    begin(truck_->bodyB, nos1);
    EXPECT_EQ(chassis().prop("nos"), 34);
    EXPECT_EQ(playing("Laser"), 2);
    for (b2Body* part : {truck_->frontWheel, truck_->backWheel}) {
        // Cleared for each wheel, or the 34 left from before would hide what the wheel did.
        chassis().setProp("nos", 0);
        begin(part, nos);
        EXPECT_EQ(chassis().prop("nos"), 0) << "the wheels take no boost";
    }
}

TEST_P(Rules, WithSoundOffEverythingActsAndNothingIsHeard) {
    // Touches one body for each of the sounds Laser, Colect and Saw, which the same contacts play
    // in the tests above.
    SharedState::soundOn = false;
    begin(truck_->bodyB, thing("nos"));
    begin(truck_->bodyB3, thing("star"));
    begin(truck_->frontWheel, thing("butoi"));
    EXPECT_EQ(chassis().prop("nos"), 20);
    EXPECT_EQ(run_->stars, 1);
    EXPECT_TRUE(truck_->isDead);
    EXPECT_TRUE(sound_->playing().empty());
}

TEST_P(Rules, ABodyWithoutAClipTakesPartInNoRule) {
    b2BodyDef def;
    def.position.Set(-100, -100);
    // The definition's user data is left at zero, which is what makes this a body without a clip.
    b2Body* bare = world_->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1, 1);
    bare->CreateFixture(&box, 0);
    begin(truck_->bodyB3, bare);
    EXPECT_EQ(truck_->life, 10);
    // Raised by hand, so that an end of contact that wrongly cleared it would be seen.
    run_->masina->isOnBack = true;
    end(truck_->bodyB3, bare);
    EXPECT_TRUE(run_->masina->isOnBack);
}

TEST_P(Rules, AFaultEndsOnlyTheContactItHappensIn) {
    // No head-up display: the life is lost, the text cannot be written.
    run_->interfata.reset();
    begin(truck_->bodyB3, terrain_);
    EXPECT_EQ(truck_->life, 9);
    EXPECT_TRUE(run_->masina->isOnBack);

    // A chassis clip without its flame: the boost rule stops before the boost.
    auto bareChassis = std::make_shared<engine::MovieClip>();
    // The name makes the rules take this body for a chassis, though it belongs to no truck.
    bareChassis->name = "Masina";
    // The body keeps only the clip's bare address, so the list has to keep the clip alive.
    clips_.push_back(bareChassis);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(-100, -100);
    def.userData.pointer = reinterpret_cast<uintptr_t>(bareChassis.get());
    b2Body* body = world_->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1, 1);
    body->CreateFixture(&box, 1);
    begin(body, thing("nos"));
    // Asks whether the value was ever written, which a comparison with 0 could not tell apart from
    // a boost of nothing.
    EXPECT_FALSE(bareChassis->hasProp("nos"));

    // No truck at all: the roof and hazard rules stop at their first step.
    auto keep = run_->masina;
    // The shared pointer copied above keeps the truck alive, so that truck_ and its bodies can
    // still be used below.
    run_->masina.reset();
    begin(truck_->bodyB3, terrain_);
    begin(truck_->frontWheel, thing("butoi"));
    EXPECT_FALSE(run_->fall);
    EXPECT_FALSE(truck_->isDead);

    b2Body* finish = thing("finish");
    begin(truck_->bodyB, finish);
    EXPECT_TRUE(run_->levelPass) << "and the next contact is handled as usual";
}

INSTANTIATE_TEST_SUITE_P(BothOrders, Rules, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Swapped" : "AsListed"; });

// ---------------------------------------------------------------- in a real world step

TEST_F(TruckWorld, ATruckOnItsRoofLosesALifeAndIsThrownBackUp) {
    Bike& truck = makeTruck(2);
    turnTruck(std::numbers::pi);
    // y grows downwards, so the lowest point of the truck is the largest upper bound over the
    // fixtures of its moving bodies.
    float lowest = -1e9f;
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            lowest = std::max(lowest, f->GetAABB(0).upperBound.y);
    }
    // Leaves a gap of 0.05 above the ground: with the ground at 10 and the lowest point at 3, the
    // truck moves by 6.95.
    shiftTruck(b2Vec2(0, kGroundTop - lowest - 0.05f));
    int32_t frames = 0;
    while (!run_->masina->isOnBack && frames++ < 30) frame();
    ASSERT_TRUE(run_->masina->isOnBack);
    EXPECT_EQ(truck.life, 9);
    EXPECT_EQ(hudLife(), "9");

    // Upward speed is negative, so the minimum keeps the fastest rise seen, and the loop ends
    // early once it passes -5.
    float rising = 0;
    for (int32_t i = 0; i < 20 && rising > -5; ++i) {
        frame();
        rising = std::min(rising, truck.bodyB->GetLinearVelocity().y);
    }
    EXPECT_LT(rising, -5) << "thrown up within about half a second";
    settle(10);
    EXPECT_FALSE(run_->masina->isOnBack);
}

TEST_F(TruckWorld, DrivingThroughTheLevelsSensorsAndIntoTheHazard) {
    Bike& truck = makeTruck(1);
    const float x = truck.bodyB->GetPosition().x;
    addStatic("nos", b2Vec2(x + 6, kGroundTop - 1), 0.4f, 0.5f, true);
    auto& checkpoint =
        clipOf(addStatic("checkPoint", b2Vec2(x + 14, kGroundTop - 1), 0.3f, 1, true));
    checkpoint.setProp("hit", 0);
    addStatic("finish", b2Vec2(x + 24, kGroundTop - 2), 0.5f, 3, true);
    // Built by hand as a solid circle rather than a sensor. Its centre is 0.4 above the ground and
    // its radius 0.6, so it sinks 0.2 into the ground.
    b2BodyDef def;
    def.position.Set(x + 34, kGroundTop - 0.4f);
    auto hazard = std::make_shared<engine::MovieClip>();
    hazard->name = "butoi";
    clips_.push_back(hazard);
    def.userData.pointer = reinterpret_cast<uintptr_t>(hazard.get());
    b2CircleShape circle;
    circle.m_radius = 0.6f;
    world_->CreateBody(&def)->CreateFixture(&circle, 0);

    const int32_t joints = jointCount();
    // The greatest value seen after any frame, so that the check does not depend on how much boost
    // is left at the end.
    double boost = 0;
    for (int32_t i = 0; i < 150 && !run_->fall; ++i) {
        frame(true);
        boost = std::max(boost, truck.nos);
    }
    EXPECT_GT(boost, 15) << "the chassis went through the boost";
    EXPECT_EQ(run_->fallNr, 2);
    EXPECT_TRUE(run_->levelPass);
    EXPECT_EQ(truck.chassisClip()->prop("finished"), 1);
    ASSERT_TRUE(run_->fall) << "the truck reached the hazard";
    EXPECT_TRUE(truck.isDead);
    EXPECT_EQ(truck.life, 0);
    // Box2D locks the world while it steps and reports contacts, so the joints cannot go inside
    // the callback; they must be gone once frame() returns.
    EXPECT_EQ(jointCount(), joints - 2) << "the bearings went right after the step";
    EXPECT_EQ(playing("Saw"), 1);
    // Steps on with the loosened wheels, to show that the world still runs after the joints are
    // gone.
    settle(30);
}

}  // namespace
