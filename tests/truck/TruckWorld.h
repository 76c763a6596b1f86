#pragma once
// A level run reduced to what the truck needs: a real world with a flat static ground named
// "terrain", the real art and sounds, the contact rules installed, the shared state fresh and the
// virtual clock, with one frame of the loop (control step, world step, deferred removals).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "code/Bike.h"
#include "code/LevelRun.h"
#include "code/custom_contact_listener.h"
#include "engine/app/Services.h"
#include "engine/display/TextField.h"
#include "engine/library/Library.h"
#include "engine/sound/RecordingBackend.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Clock.h"
#include "harness/GameHarness.h"
#include "root/SharedState.h"

class TruckWorld : public ::testing::Test {
public:
    static constexpr double kTopSpeed[5] = {40, 45, 50, 55, 60};
    static constexpr float kGroundTop = 10;  // metres, y down

    void SetUp() override {
        GameHarness::resetShared();
        SharedState::soundOn = true;
        engine::Clock::useVirtual(true);
        engine::Clock::setVirtualTime(0);
        library_ = std::make_unique<engine::Library>();
        ASSERT_TRUE(library_->loadFolder(VM_ASSET_DIR "/library"));
        engine::Library::setInstance(library_.get());
        sound_ = std::make_unique<engine::SoundSystem>(
            std::make_unique<engine::RecordingBackend>([] { return double(engine::Clock::now()); }),
            VM_SOUND_DIR);
        auto& services = engine::Services::get();
        services.library = library_.get();
        services.sound = sound_.get();

        run_ = std::make_unique<LevelRun>(9.8);
        world_ = &run_->world();
        listener_ = run_->contact_listener.get();
        run_->onTrick = [this](bool backflip) {
            praised_.push_back(GameHarness::praise(backflip));
        };
        container_ = std::make_shared<engine::MovieClip>();
        auto levelClip = std::make_shared<engine::MovieClip>();
        levelClip->name = "graphics";
        container_->addChild(levelClip);
        ground_ = addStatic("terrain", b2Vec2(0, kGroundTop + 1), 400, 1);
        makeHud();
    }

    void TearDown() override {
        run_.reset();  // first: the bodies point at clips the fixture holds
        world_ = nullptr;
        listener_ = nullptr;
        GameHarness::resetShared();
        auto& services = engine::Services::get();
        services.library = nullptr;
        services.sound = nullptr;
        engine::Library::setInstance(nullptr);
        sound_.reset();
        library_.reset();
        engine::Clock::useVirtual(false);
    }

    // A truck standing on the ground, its wheels just touching it.
    Bike& makeTruck(int32_t n, double x = 0) {
        auto truck = std::make_shared<Bike>(*run_, 30, container_);
        run_->masina = truck;
        truck->setProperties(b2Vec2(float(x), 0), "Motocicleta" + std::to_string(n), n,
                             kTopSpeed[n], 2);
        const float lowest = truck->frontWheel->GetPosition().y +
                             truck->frontWheel->GetFixtureList()->GetShape()->m_radius;
        shiftTruck(b2Vec2(0, kGroundTop - lowest - 0.01f));
        return *truck;
    }

    // Moves every body of the truck together (before the first step, joints and all).
    void shiftTruck(b2Vec2 by) {
        for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody)
                b->SetTransform(b->GetPosition() + by, b->GetAngle());
        run_->masina->POSITION += by;
    }

    // Turns the truck rigidly about its chassis origin.
    void turnTruck(double angle) {
        const b2Vec2 o = run_->masina->bodyB->GetPosition();
        const b2Rot q{float(angle)};
        for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
            if (b->GetType() != b2_dynamicBody) continue;
            b->SetTransform(o + b2Mul(q, b->GetPosition() - o), b->GetAngle() + float(angle));
        }
    }

    b2Body* addStatic(const std::string& name, b2Vec2 at, float halfWidth, float halfHeight,
                      bool sensor = false, double angle = 0) {
        auto clip = std::make_shared<engine::MovieClip>();
        clip->name = name;
        clips_.push_back(clip);
        b2BodyDef def;
        def.position = at;
        def.angle = float(angle);
        def.userData.pointer = reinterpret_cast<uintptr_t>(clip.get());
        b2Body* body = world_->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.friction = 10;
        fixture.isSensor = sensor;
        body->CreateFixture(&fixture);
        return body;
    }

    static engine::MovieClip& clipOf(b2Body* body) {
        return *reinterpret_cast<engine::MovieClip*>(body->GetUserData().pointer);
    }

    // One running frame of the loop: the control step, the world step, the removals it left.
    void frame(bool up = false, bool down = false, bool left = false, bool right = false,
               bool handbrake = false) {
        run_->masina->getKeys(up, down, left, right, false, handbrake);
        step();
    }

    void step() {
        world_->Step(1.0f / 30, 6, 2);
        world_->ClearForces();
        run_->masina->afterStep();
        ++frames_;
        engine::Clock::setVirtualTime(frames_ * 1000 / 30);
    }

    void settle(int32_t frames = 30) {
        for (int32_t i = 0; i < frames; ++i) frame();
    }

    int32_t jointCount() const { return world_->GetJointCount(); }

    std::string hudLife() const {
        return run_->interfata->child<engine::TextField>("life")->text();
    }

    // How many plays of a sound are on right now.
    int32_t playing(const std::string& symbol) const {
        auto all = sound_->playing();
        return int32_t(std::count_if(all.begin(), all.end(),
                                     [&](const auto& c) { return c.symbol == symbol; }));
    }

    std::unique_ptr<engine::Library> library_;
    std::unique_ptr<engine::SoundSystem> sound_;
    std::unique_ptr<LevelRun> run_;  // the world, the contact rules and the truck
    std::vector<double> praised_;    // the root's praise picks, one a trick noticed
    b2World* world_ = nullptr;
    custom_contact_listener* listener_ = nullptr;
    std::shared_ptr<engine::MovieClip> container_;
    std::vector<engine::DisplayObjectPtr> clips_;
    b2Body* ground_ = nullptr;
    int64_t frames_ = 0;

private:
    void makeHud() {
        run_->interfata = std::make_shared<engine::MovieClip>();
        for (const char* name : {"life", "stars"}) {
            auto text = std::make_shared<engine::TextField>();
            text->name = name;
            run_->interfata->addChild(text);
        }
        run_->interfata->child<engine::TextField>("life")->setText(" 10");
        run_->interfata->child<engine::TextField>("stars")->setText("Stars:0");
        run_->stars = 0;
        run_->fallNr = 1;
    }
};
