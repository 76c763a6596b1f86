#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/display/MovieClip.h"
#include "root/GameConstants.h"

class Bike;
class Obiect;
class Viewport;
class ScreenControl;
class custom_contact_listener;

// How a run stands: the flags the contact rules and the countdown set and the loop reads, and
// the run's counters. Before the first run, and in a dump taken then, they hold these values.
struct RunFlags {
    bool gameOver = false, levelPass = false, fall = false;
    double fallNr = std::numeric_limits<double>::quiet_NaN();
    double stars = std::numeric_limits<double>::quiet_NaN();

    // Every start of a run (and a restart after a wreck) begins from here.
    void startValues();
};

// One level run: it owns the physics world and everything that lives exactly as long as the
// world does, so no pointer into the world outlives it. The root makes a new one at every level
// start (a restart too) and drops it at the next; its bodies go at the tear-down, while its
// drawing may stay on screen under the results.
class LevelRun : public RunFlags {
public:
    // A world with this gravity (metres a second squared, downwards) and the contact rules.
    explicit LevelRun(double gravity);
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    b2World& world() { return *_world; }
    // Destroys every body of the world (their fixtures and joints with them).
    void removeAllBodies();

    // The head-up display's stars text.
    void updateStars();

    // ---- Level body builder: one static body per record of the current level's table
    void constructLevel(b2World& world);
    // The finish gate's banner hung a set height above the ground the gate stands on.
    void hangFinishBanner(const b2World& world);
    b2Body* draw_box(b2World& world, double x, double y, double hw, double hh, double angle,
                     const std::string& name, bool sensor);
    void create_brake_box(b2World& world, double w, double h, double left, double top);
    struct ClipPair {
        std::string clipName;
        std::string symbol;
    };
    struct FixtureRecipe {
        b2BodyDef bodyDef;
        std::shared_ptr<b2PolygonShape> shape;
        b2FixtureDef fixture;
        double x = 0, y = 0;
    };
    b2Body* create_poly(b2World& world, const ClipPair& pair, double hw, double hh, double ox,
                        double oy, double left, double top, double angle, bool sensor = false,
                        double sx = 2.6, double sy = 2.4, bool awake = false);
    FixtureRecipe create_fixture(const ClipPair& pair, double hw, double hh, double ox, double oy,
                                 double angle, int32_t offsetFlag = 0, double sx = 2.6,
                                 double sy = 2.4);
    void attach_fixture(b2Body* body, const ClipPair& pair, double hw, double hh, double ox,
                        double oy, double angle);

    int32_t world_scale = game::kWorldScale;

    // The contact rules go before the world, so that they are gone only after it.
    std::shared_ptr<custom_contact_listener> contact_listener;
    std::unique_ptr<b2World> _world;

    // ---- What points into the world, or is pointed at by its bodies' user data
    std::shared_ptr<Bike> masina;
    std::vector<b2Body*> dinamicObjects;  // the bodies whose clips follow them each frame
    int32_t l = 0;                        // how many of them the display sync moves
    std::vector<std::vector<b2Body*>> boxes_bodies;
    double boxes = -1;
    engine::Rect dreptunghi;  // the camera's dead zone, held by the camera by reference
    std::shared_ptr<Viewport> viewport;
    std::vector<engine::DisplayObjectPtr> CheckPointArray;
    std::shared_ptr<Obiect> obiect;
    // Owners of the body clips that are on no display list (terrain, pick-ups) and of the props.
    std::vector<engine::DisplayObjectPtr> runClips;
    std::vector<std::shared_ptr<Obiect>> runProps;

    // ---- The run's clips
    std::shared_ptr<engine::MovieClip> levelContainer, levelGraphics;
    engine::DisplayObjectPtr background;
    engine::DisplayObjectPtr playerCar;
    std::shared_ptr<engine::MovieClip> interfata;  // the head-up display
    std::shared_ptr<ScreenControl> screencontrol;

    // What the truck's trick detector calls when it praises a flip (true for a backflip).
    std::function<void(bool)> onTrick;
};
