// The level body builder on a real physics world and the real level tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "harness/GameHarness.h"
#include "levels/LevelStore.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace {

// Builds levels from their tables into a physics world and checks the bodies, fixtures and clips
// that result. A body's clip is reached through its user data pointer, which may be null. The
// fixture owns a run with its own world and level container, and the level to build is passed
// through shared state. Building adds to whatever the world already holds, so tests that build
// several levels call SetUp() again in between. The last test works differently: it plays an
// extreme table through the whole game and times it.
engine::DisplayObject* clipOf(b2Body* b) {
    return reinterpret_cast<engine::DisplayObject*>(b->GetUserData().pointer);
}

class LevelBuilder : public ::testing::Test {
protected:
    // Also called by the tests themselves to start afresh. Replacing run_ ends the old world, so
    // body pointers obtained earlier must not be used afterwards, and world_ has to be taken
    // again.
    void SetUp() override {
        LevelStore::load(VM_ASSET_DIR);
        run_ = std::make_unique<LevelRun>(9.8);
        run_->levelContainer = std::make_shared<engine::MovieClip>();
        world_ = &run_->world();
    }
    std::vector<b2Body*> bodies() {
        std::vector<b2Body*> v;
        for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) v.push_back(b);
        return v;
    }
    // constructLevel() gets no number and takes the level from SharedState, so that must be set
    // first. This path does not go through playGame() and its online check.
    void build(int32_t level) {
        SharedState::currentLevel = level;
        run_->constructLevel(*world_);
    }
    GameHarness game_;
    // Declared after game_ and therefore destroyed before it. world_ only borrows the world that
    // this run holds.
    std::unique_ptr<LevelRun> run_;
    b2World* world_ = nullptr;
};

TEST_F(LevelBuilder, EveryRecordOfEveryLevelBecomesOneStaticBodyAtTheOrigin) {
    for (int32_t level = 1; level <= 18; ++level) {
        SetUp();
        build(level);
        auto table = LevelStore::table("level" + std::to_string(level));
        auto all = bodies();
        ASSERT_EQ(all.size(), table->size()) << "level " << level;
        std::map<std::string, int> byName;
        for (b2Body* b : all) {
            EXPECT_EQ(b->GetType(), b2_staticBody);
            // The body itself stays at the origin without rotation; the record's place and angle
            // are built into the fixture's shape, which the next test measures.
            EXPECT_EQ(b->GetPosition(), b2Vec2(0, 0));
            EXPECT_EQ(b->GetAngle(), 0);
            ASSERT_NE(clipOf(b), nullptr);
            const b2Fixture* f = b->GetFixtureList();
            // Exactly one fixture, so the checks on f below cover the whole body.
            ASSERT_TRUE(f && !f->GetNext());
            const std::string& name = clipOf(b)->name;
            ++byName[name];
            if (name == "terrain") {
                EXPECT_FALSE(f->IsSensor());
                EXPECT_FLOAT_EQ(f->GetFriction(), 10);
                EXPECT_FLOAT_EQ(f->GetRestitution(), 0);
            } else {
                EXPECT_TRUE(f->IsSensor()) << name << " in level " << level;
                EXPECT_FLOAT_EQ(f->GetRestitution(), 0.3f);
            }
        }
        // A missing name reads as 0 from the map, so a level without a finish fails here as surely
        // as one with two.
        EXPECT_EQ(byName["finish"], 1);
        EXPECT_TRUE(run_->dinamicObjects.empty()) << "level bodies never join the display sync";
    }
}

TEST_F(LevelBuilder, TheFixtureSitsWhereTheRecordSays) {
    build(1);
    auto table = LevelStore::table("level1");
    auto all = bodies();  // the world lists the newest body first
    ASSERT_EQ(all.size(), table->size());
    const LevelRecord& r = (*table)[0];
    // The list runs from newest to oldest, so the body of the first record is the last entry.
    b2Body* b = all.back();
    auto* box = static_cast<const b2PolygonShape*>(b->GetFixtureList()->GetShape());
    // The centroid is in body coordinates, which equal world coordinates here because the body
    // sits unrotated at the origin.
    EXPECT_NEAR(box->m_centroid.x, r.x, 1e-4);
    EXPECT_NEAR(box->m_centroid.y, r.y, 1e-4);
    // The box's half extent `width` lies along rotation + 90 degrees.
    b2Vec2 axis = box->m_vertices[1] - box->m_vertices[0];
    double angle = r.rotation + M_PI / 2;
    // Projects the first edge on the expected direction. With rotation 0 and width 0.5 the
    // direction is (0, 1), so the edge must measure 1.0 along y. The absolute value accepts either
    // winding direction.
    EXPECT_NEAR(std::fabs(axis.x * std::cos(angle) + axis.y * std::sin(angle)), 2 * r.width, 1e-3);
}

TEST_F(LevelBuilder, FinishClipStandsAtTheBandsBottomLeftBelowEverything) {
    auto& container = *run_->levelContainer;
    container.addChild(std::make_shared<engine::MovieClip>());  // stands in for the level clip
    build(1);
    // Index 0 is drawn first, beneath the clip added above, although the finish was added later.
    auto finish = container.getChildAt(0);
    EXPECT_EQ(finish->name, "finish");
    EXPECT_NEAR(finish->x, 6240.72, 1e-6);
    EXPECT_NEAR(finish->y, 361.71, 1e-6);
    EXPECT_EQ(container.numChildren(), 2) << "terrain and pick-up clips are never shown";
}

// However deep the gate's foot lies under the ground (one to eight metres over the levels), its
// one banner hangs over the truck's roof, its label and text with it.
TEST_F(LevelBuilder, TheFinishBannerHangsAtOneHeightAboveTheGroundOnEveryLevel) {
    for (int32_t level = 1; level <= 18; ++level) {
        SetUp();
        build(level);
        auto gate = run_->levelContainer->child<engine::MovieClip>("finish");
        ASSERT_NE(gate, nullptr);
        auto banner = gate->getChildByName("banner");
        ASSERT_NE(banner, nullptr) << "level " << level;
        // Measured in the container's space and divided by world_scale, so that the banner can be
        // compared with the ray's hit in metres.
        const engine::Rect r = banner->getBounds(run_->levelContainer.get());
        const double x = (r.x + r.width / 2) / run_->world_scale;
        const double middle = (r.y + r.height / 2) / run_->world_scale;
        // The ground under the banner: the highest terrain top a ray down from far above meets.
        struct Ray : b2RayCastCallback {
            // Box2D reports hits in no fixed order. Returning -1 skips a sensor; returning t
            // shortens the ray to this hit, so only nearer ones can follow. On the ray from -40 to
            // 40, ground at y 6 has fraction 0.575 and ground at y 4 has 0.55: whichever comes
            // first, top ends as 4.
            float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float t) override {
                if (f->IsSensor()) return -1;
                top = p.y;
                return t;
            }
            // Stays NaN if the ray meets no ground, which the assertion below turns into a clear
            // failure.
            double top = NAN;
        } ray;
        world_->RayCast(&ray, b2Vec2(float(x), -40), b2Vec2(float(x), 40));
        ASSERT_FALSE(std::isnan(ray.top)) << "level " << level;
        // y grows downwards, so a banner above the ground has the smaller y and the difference is
        // positive.
        EXPECT_NEAR(ray.top - middle, 1.75, 0.05) << "level " << level;
        EXPECT_EQ(gate->getChildByName("bannerLabel")->y - banner->y, -290.0) << "level " << level;
    }
}

TEST_F(LevelBuilder, PickupsStoredAsSolidAreSensorsAndTheOddRecordIsAnEmptySensor) {
    build(10);
    int solidNos = 0;
    for (b2Body* b : bodies())
        if (clipOf(b)->name == "nos1" && !b->GetFixtureList()->IsSensor()) ++solidNos;
    EXPECT_EQ(solidNos, 0);

    // Needed so that the count below sees level 8 alone and not the bodies of level 10 as well.
    SetUp();
    build(8);
    int odd = 0;
    for (b2Body* b : bodies())
        if (clipOf(b)->name == "nos1d") {
            ++odd;
            EXPECT_TRUE(b->GetFixtureList()->IsSensor());
            // The body keeps a clip in its user data, but that clip is in no display tree and so
            // is never drawn.
            EXPECT_FALSE(clipOf(b)->parent());
        }
    EXPECT_EQ(odd, 1);
}

TEST_F(LevelBuilder, NamesDecideClipsAndBodyTypes) {
    LevelRun& m = *run_;
    b2Body* d = m.draw_box(*world_, 1, 1, 0.5, 0.5, 0, "d", false);
    EXPECT_EQ(d->GetType(), b2_dynamicBody);
    EXPECT_EQ(clipOf(d), nullptr);
    b2Body* two = m.draw_box(*world_, 1, 1, 0.5, 0.5, 0, "ab", true);
    EXPECT_EQ(clipOf(two), nullptr);
    EXPECT_TRUE(two->GetFixtureList()->IsSensor());
    // Null does not mean failure for "Box": the box becomes several bodies, which are found
    // through boxes_bodies instead of the return value.
    EXPECT_EQ(m.draw_box(*world_, 2, 3, 0.5, 0.5, 0, "Box", false), nullptr);
    EXPECT_EQ(run_->boxes_bodies.size(), 1u);
    EXPECT_EQ(run_->boxes_bodies[0].size(), 6u) << "a breakable box is six tiles";
    // Checked after "d" and "ab" were made too, so six also shows that neither of them joined the
    // list.
    EXPECT_EQ(run_->dinamicObjects.size(), 6u);
    // Holds the index of the latest box rather than a count: 0 after the first, 1 after the
    // second.
    EXPECT_EQ(m.boxes, 0);
    m.draw_box(*world_, 5, 3, 0.5, 0.5, 0, "Box", false);
    EXPECT_EQ(m.boxes, 1) << "the next box gets the next number";
}

TEST_F(LevelBuilder, AnEmptyOrUnknownTableBuildsNothing) {
    // The table is swapped, not changed, so the saved pointer can put it back. The checks in
    // between are EXPECTs, which do not leave the test before that happens.
    auto saved = LevelStore::level3;
    LevelStore::level3 = std::make_shared<LevelTable>();
    build(3);
    EXPECT_TRUE(bodies().empty());
    LevelRecord other;
    other.name = "terrain";
    // The name is a known one; the type alone keeps this record from becoming a body.
    other.type = "circle";
    LevelStore::level3->push_back(other);
    build(3);
    EXPECT_TRUE(bodies().empty());
    LevelStore::level3 = saved;
    build(40);
    EXPECT_TRUE(bodies().empty());
}

// The costliest table the level store lets through: the record cap, every box meeting as many
// others as a box may, the breakable boxes and moving boxes all in one heap at the start and
// the rest in heaps of moving boxes buried in ground. It builds and runs its first second (30
// frames) in well under a second; before the bounds, 2,000 such boxes took over a minute.
TEST(LevelCosts, TheCostliestTableWithinTheBoundsBuildsAndRunsQuickly) {
    // The one half value serves as both width and height, so each box is a square with sides of 2
    // * half.
    const auto box = [](const std::string& name, double x, double y, double half) {
        return nlohmann::json{{"name", name},    {"type", "rectangle"},
                              {"sensor", false}, {"bodyType", 0},
                              {"x", x},          {"y", y},
                              {"width", half},   {"height", half},
                              {"rotation", 0.0}, {"d", 1},
                              {"f", 1},          {"rest", 0}};
    };
    nlohmann::json table = nlohmann::json::array();
    for (int i = 0; i < 8; ++i) table.push_back(box("Box", 5 + i * 0.01, 4, 0.5));
    for (int i = 0; i < 25; ++i) table.push_back(box("d", 5 + i * 0.01, 4, 0.4));
    // The first heap takes 8 + 25 = 33 records, leaving 967: 29 full heaps of 16 moving and 17
    // ground boxes, then 10 more moving ones. Heaps stand 2.5 apart, while the ground boxes of one
    // span 2.16, so neighbouring heaps do not touch.
    for (int i = 0; table.size() < 1000; ++i) {
        const int heap = i / 33, part = i % 33;
        const double x = 15 + (heap % 100) * 2.5 + part * 0.01, y = 4 - (heap / 100) * 2.5;
        table.push_back(part < 16 ? box("d", x, y, 0.3) : box("terrain", x, y, 1.0));
    }
    // The process id keeps test processes running side by side from writing the same file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("vm-costly-level-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before readTable() opens it.
    std::ofstream(file) << table.dump();
    LevelStore::load(VM_ASSET_DIR);
    // Kept so that the real table can go back after the game below has been destroyed.
    const auto shipped = LevelStore::level1;
    LevelStore::level1 = std::make_shared<LevelTable>(LevelStore::readTable(file.string()));
    std::filesystem::remove(file);
    {
        GameHarness game;
        game.toTitle();
        // Started after the title is reached, so only building the level and its 30 frames are
        // timed.
        const auto started = std::chrono::steady_clock::now();
        game.app().run([&] { game.root().playGame(1); });
        game.frames(30);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(game.run());
        // Eight breakable boxes give 48 tiles, which with the other 992 records makes 1040 bodies
        // before the truck is counted.
        EXPECT_GE(game.run()->world().GetBodyCount(), 1000);
#if defined(__SANITIZE_ADDRESS__)
        const double limit = 5;  // the sanitizers' build runs several times slower
#else
        const double limit = 1;
#endif
        EXPECT_LT(took.count(), limit);
        RecordProperty("seconds", std::to_string(took.count()));
    }
    LevelStore::level1 = shipped;
}

}  // namespace
