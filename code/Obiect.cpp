/*
 * Builds one level prop: a library clip and the Box2D body that drives it. The constructor only
 * notes the run, its world and the container; setProperties stores the settings and builds both at
 * once through makeObj, so each call adds another clip and body. The body reaches its clip by a
 * raw pointer and joins the run's dinamicObjects, from which Main places the clip, so the clip
 * must live as long as the body.
 */
#include "code/Obiect.h"

#include "code/LevelRun.h"
#include "engine/library/Library.h"
#include "root/BodyNames.h"

Obiect::Obiect(LevelRun& run, double worldScale, std::shared_ptr<engine::MovieClip> container)
    : run_(run),
      _world(&run.world()),
      world_scale(worldScale),
      levelContainer(std::move(container)) {}

void Obiect::setProperties(const std::string& symbol, b2Vec2 position, double width, double height,
                           const std::string& shape, const std::string& type, bool sensor,
                           double density) {
    bodyName = symbol;
    POSITION = position;
    bodyWidth = width;
    bodyHeight = height;
    bodyShape = shape;
    bodyType = type;
    bodyisSensor = sensor;
    bodyDensity = density;
    makeObj();
}

void Obiect::makeObj() {
    clip = engine::Library::instance().create(bodyName);
    if (!clip) clip = std::make_shared<engine::MovieClip>();
    clip->setWidth(bodyWidth);
    clip->setHeight(bodyHeight);
    levelContainer->addChild(clip);

    b2BodyDef def;
    // Any type other than "s" makes a moving body, just as any shape other than "C" makes a box.
    def.type = bodyType == "s" ? b2_staticBody : b2_dynamicBody;
    def.userData.pointer = reinterpret_cast<uintptr_t>(clip.get());
    if (bodyName == body::kCheckPoint) {
        clip->name = body::kCheckPoint;
        clip->setProp(prop::kHit, 0);
    } else {
        clip->name = "object";
    }
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fixture;
    if (bodyShape == "C") {
        circle.m_radius = float((clip->width() / 2) / world_scale);
        fixture.shape = &circle;
    } else {
        // SetAsBox takes half sizes: 60 pixels at a world_scale of 30 pass 1, for a box 2 units
        // wide.
        box.SetAsBox(float((clip->width() / 2) / world_scale),
                     float((clip->height() / 2) / world_scale));
        fixture.shape = &box;
    }
    fixture.density = float(bodyDensity);
    fixture.friction = 5;
    fixture.restitution = 0;
    fixture.isSensor = bodyisSensor;
    def.position = POSITION;
    def.angle = 0;
    bodyB = _world->CreateBody(&def);
    bodyB->CreateFixture(&fixture);
    run_.dinamicObjects.push_back(bodyB);
}
