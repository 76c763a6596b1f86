// A level run's world and what lives with it; the level body builder: one static body per
// record of the level table, and the finish art.
#include "code/LevelRun.h"

#include <cmath>

#include "code/Bike.h"
#include "code/GroundBelow.h"
#include "code/Obiect.h"
#include "code/Viewport.h"
#include "code/custom_contact_listener.h"
#include "engine/display/TextField.h"
#include "engine/library/Library.h"
#include "levels/LevelStore.h"
#include "root/BodyNames.h"
#include "root/SharedState.h"
#include "screens/ScreenControl.h"

namespace {

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (auto* n : names)
        if (s == n) return true;
    return false;
}

b2PolygonShape orientedBox(double hw, double hh, double cx, double cy, double angle) {
    b2PolygonShape box;
    box.SetAsBox(float(hw), float(hh), b2Vec2(float(cx), float(cy)), float(angle));
    return box;
}
}  // namespace

void RunFlags::startValues() {
    gameOver = levelPass = fall = false;
    fallNr = 1;
    stars = 0;
}

LevelRun::LevelRun(double gravity)
    : contact_listener(std::make_shared<custom_contact_listener>(*this)),
      _world(std::make_unique<b2World>(b2Vec2(0, float(gravity)))) {
    _world->SetAllowSleeping(true);
    _world->SetContactListener(contact_listener.get());
}

// The members go in the reverse of their order: the world last, after everything that points
// into it.
LevelRun::~LevelRun() = default;

// Reads the list's head afresh each time, because DestroyBody frees the body and its joints. Call
// it only between steps: Box2D refuses to destroy bodies in a locked world, and the list would
// never empty.
void LevelRun::removeAllBodies() {
    while (b2Body* body = _world->GetBodyList()) _world->DestroyBody(body);
}

void LevelRun::updateStars() {
    if (!interfata) return;
    if (auto field = interfata->child<engine::TextField>("stars"))
        field->setText("Stars:" + std::to_string(int64_t(stars)));
}

// ---------------------------------------------------------------- the level body builder

void LevelRun::constructLevel(b2World& world) {
    auto table = LevelStore::table("level" + std::to_string(int32_t(SharedState::currentLevel)));
    if (!table) return;  // no table for this number: nothing to build
    for (const LevelRecord& r : *table) {
        if (r.type != "rectangle") continue;
        // The quarter turn stands the box on its side: at rotation 0 the record's width runs
        // vertically and its height horizontally, both as half extents in metres. draw_box counts
        // on this when it places clips.
        draw_box(world, r.x, r.y, r.width, r.height, r.rotation + game::kPi / 2, r.name, r.sensor);
    }
    // Last, because the ray needs the ground fixtures and the gate's clip, whatever order the
    // records come in.
    hangFinishBanner(world);
}

// The gate's foot lies from one to eight metres under the ground, as far as the level's finish
// band reaches down; its banner (with the label and text over it) is drawn high on the poles and
// comes down to hang over the truck, clear of its roof, wherever the ground meets the gate.
void LevelRun::hangFinishBanner(const b2World& world) {
    constexpr double kGateMiddle = 35;      // units right of the foot, between the poles
    constexpr double kBannerMiddle = -283;  // units above the foot, as drawn
    constexpr double kAboveGround = 1.75;   // metres from the ground to the banner's middle
    constexpr double kSearch = 20;          // metres above the foot the ground is looked for
    const auto gate =
        levelContainer ? levelContainer->child<engine::MovieClip>(body::kFinish) : nullptr;
    if (!gate) return;
    const double footY = gate->y / world_scale;
    const auto ground =
        GroundBelow::top(world, (gate->x + kGateMiddle) / world_scale, footY - kSearch, footY);
    if (!ground) return;  // the gate stands on nothing: the banner stays as drawn
    // If world_scale were 30 and the ground 3 metres above the foot, the shift would be (-3 -
    // 1.75) * 30 + 283 = 140.5 units down, leaving the banner's middle 142.5 units, or 4.75
    // metres, above the foot.
    const double shift = (*ground - footY - kAboveGround) * world_scale - kBannerMiddle;
    for (const char* name : {"banner", "bannerLabel", "bannerText"}) {
        if (auto part = gate->getChildByName(name)) part->y += shift;
    }
}

// The body stays at the world's origin and its fixture carries the position and angle, so
// GetPosition() does not tell where a new object is. "Box" returns null, as it becomes several
// bodies.
b2Body* LevelRun::draw_box(b2World& world, double x, double y, double hw, double hh, double angle,
                           const std::string& name, bool sensor) {
    if (name == "Box") {
        // The crate is 30 units square, so starting 15 up and left centres it on the record's
        // point; the record's own size and angle go unused.
        create_brake_box(world, 15, 15, x * world_scale - 15, y * world_scale - 15);
        return nullptr;
    }
    b2BodyDef def;
    def.type = name == "d" ? b2_dynamicBody : b2_staticBody;
    def.position.Set(0, 0);
    def.angle = 0;

    engine::DisplayObjectPtr clip;
    if (name.size() > 2) {
        if (isOneOf(name, {"Key", "Boost", "Slow", "Mina", body::kStar})) {
            clip = engine::Library::instance().create(name);
            if (!clip) clip = std::make_shared<engine::MovieClip>();
            clip->x = x * world_scale;
            clip->y = y * world_scale;
            // Takes off constructLevel's quarter turn: a record at rotation 0 arrives as 90
            // degrees and its clip stands at 0.
            clip->setRotation(angle * 180 / game::kPi - 90);
            clip->name = name;
            levelContainer->addChild(clip);
        } else if (name == body::kFinish) {
            clip = engine::Library::instance().create(body::kFinish);
            if (!clip) clip = std::make_shared<engine::MovieClip>();
            clip->name = body::kFinish;
            // After the quarter turn hh is half the width and hw half the height, so this is the
            // bottom left corner, the gate's foot: x 10, y 5, hw 4, hh 2 give (8, 9) metres before
            // scaling.
            clip->x = (x - hh) * world_scale;
            clip->y = (y + hw) * world_scale;
            levelContainer->addChildAt(clip, 0);
        } else {
            clip = std::make_shared<engine::MovieClip>();
            clip->name = name;
        }
        // The body stores only the clip's address, so runClips has to keep the clip alive while
        // the body's user data can be read.
        runClips.push_back(clip);
        def.userData.pointer = reinterpret_cast<uintptr_t>(clip.get());
    }

    b2PolygonShape box = name == body::kStar
                             ? orientedBox(clip->width() / 2 / world_scale,
                                           clip->height() / 2 / world_scale, x, y, angle)
                             : orientedBox(hw, hh, x, y, angle);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 0;
    if (name == body::kTerrain) {
        fixture.friction = 10;
        fixture.restitution = 0;
    } else {
        fixture.restitution = 0.3f;
    }
    // The listed names are sensors whatever the table says: they report contacts but push nothing
    // back.
    fixture.isSensor =
        isOneOf(name, {body::kStar, body::kNos, body::kNos1, body::kFinish}) ? true : sensor;
    b2Body* body = world.CreateBody(&def);
    body->CreateFixture(&fixture);
    return body;
}

void LevelRun::create_brake_box(b2World& world, double w, double h, double left, double top) {
    boxes += 1;
    size_t number = size_t(boxes);
    if (boxes_bodies.size() <= number) boxes_bodies.resize(number + 1);
    // Half sizes in layout units. For w and h of 15, a = 3.375, b = 12, e = 1.5, g = 4 and k = 8,
    // so two lids of 2e and a column of 2b add up to 3 + 24 + 3 = 30 high.
    double a = 90.0 / 100 * w / 4, b = 80.0 / 100 * h, e = 10.0 / 100 * h;
    double g = b / 3, k = b * 2 / 3;
    struct Tile {
        const char* symbol;
        double hw, hh, dx, dy;
        const char* second;
        double sdx, sdy;
    };
    // dx and dy run from the crate's top left corner to the tile's. The outer columns are split
    // into parts 2g and 2k high; the shorter part is fixed to a lid as its second piece, placed
    // from that lid's corner.
    const Tile tiles[] = {
        {"boxTopL", w, e, 0, 0, "boxTopLSmall", 0, 2 * e},
        {"boxTile1", a, k, 0, 2 * e + 2 * g, nullptr, 0, 0},
        {"boxTile2", a, b, 2 * a, 2 * e, nullptr, 0, 0},
        {"boxTile3", a, b, 4 * a, 2 * e, nullptr, 0, 0},
        {"boxDownL", w, e, 0, 2 * e + 2 * b, "boxDownLSmall", 6 * a, -2 * g},
        {"boxTile4", a, k, 6 * a, 2 * e, nullptr, 0, 0},
    };
    for (const Tile& t : tiles) {
        b2Body* body = create_poly(world, {"box_tile", t.symbol}, t.hw, t.hh, 0, 0, left + t.dx,
                                   top + t.dy, 0, false, 2.6, 2.4, true);
        if (auto* clip = reinterpret_cast<engine::DisplayObject*>(body->GetUserData().pointer))
            clip->setProp("id", double(number));
        if (t.second) attach_fixture(body, {"box_tile", t.second}, a, g, t.sdx, t.sdy, 0);
        boxes_bodies[number].push_back(body);
    }
}

b2Body* LevelRun::create_poly(b2World& world, const ClipPair& pair, double hw, double hh, double ox,
                              double oy, double left, double top, double angle, bool sensor,
                              double sx, double sy, bool awake) {
    FixtureRecipe recipe = create_fixture(pair, hw, hh, ox, oy, angle, 0, sx, sy);
    if (sensor) recipe.fixture.isSensor = true;
    b2Body* body = world.CreateBody(&recipe.bodyDef);
    body->CreateFixture(&recipe.fixture);
    body->SetSleepingAllowed(true);
    if (!awake) body->SetAwake(false);
    // The shape starts at the body's origin, so the origin is the tile's top left corner and the
    // offset goes into the body's position.
    body->SetTransform(b2Vec2(float((ox + left) / world_scale), float((oy + top) / world_scale)),
                       body->GetAngle());
    dinamicObjects.push_back(body);
    return body;
}

// Takes layout units and gives metres. With offsetFlag 0 the offset stays out of the shape, for a
// body the caller will move; otherwise it is built into the shape, as a further fixture on an
// existing body needs.
LevelRun::FixtureRecipe LevelRun::create_fixture(const ClipPair& pair, double hw, double hh,
                                                 double ox, double oy, double angle,
                                                 int32_t offsetFlag, double sx, double sy) {
    hw /= world_scale;
    hh /= world_scale;
    ox /= world_scale;
    oy /= world_scale;
    FixtureRecipe r;
    double cx = offsetFlag == 0 ? hw : ox + hw;
    double cy = offsetFlag == 0 ? hh : oy + hh;
    // On the heap because fixture.shape is a bare pointer: the address must stay good while the
    // recipe is returned and until CreateFixture clones the shape.
    r.shape = std::make_shared<b2PolygonShape>(orientedBox(hw, hh, cx, cy, angle));
    r.fixture.shape = r.shape.get();
    r.fixture.density = 1;
    r.fixture.isSensor = false;
    r.bodyDef.type = b2_dynamicBody;
    auto clip = engine::Library::instance().create(pair.symbol);
    if (!clip) clip = std::make_shared<engine::MovieClip>();
    // sx and sy divide the art's size only; the shape is not affected.
    clip->setWidth(clip->width() / sx);
    clip->setHeight(clip->height() / sy);
    clip->name = pair.clipName;
    levelContainer->addChild(clip);
    runClips.push_back(clip);
    r.bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(clip.get());
    r.x = ox;
    r.y = oy;
    return r;
}

void LevelRun::attach_fixture(b2Body* body, const ClipPair& pair, double hw, double hh, double ox,
                              double oy, double angle) {
    // Only the recipe's fixture is used, so the body keeps the user data it was created with.
    FixtureRecipe r = create_fixture(pair, hw, hh, ox, oy, angle, 1);
    body->CreateFixture(&r.fixture);
}
