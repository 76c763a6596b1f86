#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <string>

#include "engine/display/MovieClip.h"

class LevelRun;

// A prop or a checkpoint of a level: a library clip on a body of its own, made from a
// placeholder child of the level clip.
class Obiect {
public:
    // A prop of `run`, in its world.
    Obiect(LevelRun& run, double worldScale, std::shared_ptr<engine::MovieClip> container);

    void setProperties(const std::string& symbol, b2Vec2 position, double width, double height,
                       const std::string& shape, const std::string& type, bool sensor,
                       double density = 2);

    b2Body* bodyB = nullptr;
    engine::DisplayObjectPtr clip;  // keeps the body's clip alive as long as the prop

private:
    void makeObj();

    LevelRun& run_;
    b2World* _world;
    double world_scale;
    std::shared_ptr<engine::MovieClip> levelContainer;
    b2Vec2 POSITION{0, 0};
    std::string bodyName, bodyShape, bodyType;
    bool bodyisSensor = false;
    double bodyWidth = 0, bodyHeight = 0, bodyDensity = 2;
};
