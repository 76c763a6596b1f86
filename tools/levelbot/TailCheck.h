#pragma once
#include <cstdint>
#include <vector>

#include "engine/display/Geometry.h"

class Bike;
class GroundScan;
class GameHarness;

// How deep the truck's art goes into the ground while the truck stands on its tail (nose up
// by 60 to 120 degrees, back wheel on the ground): the physics holds its boxes and wheels on
// the ground, so any art under it is art that reaches past them. The art is measured by the
// points of a fine grid over the chassis art where that art draws.
class TailCheck {
public:
    TailCheck(const GameHarness& game, const GroundScan& ground) : game_(game), ground_(ground) {}

    // After each frame of a run.
    void frame();
    int64_t frames() const { return frames_; }
    double depth() const { return depth_; }  // metres

    // Points spread over the truck's chassis and cabin art, on the stage.
    static std::vector<engine::Point> truckArt(const Bike& truck);
    // A stage point in the level's metres (y down).
    static engine::Point toMetres(const GameHarness& game, engine::Point stage);

private:
    const GameHarness& game_;
    const GroundScan& ground_;
    int64_t frames_ = 0;
    double depth_ = 0;
};
