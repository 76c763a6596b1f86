#pragma once

#include <optional>
#include <vector>

#include "levels/LevelRecord.h"
#include "tools/levelart/Geometry.h"

namespace levelart {

// The terrain of one level table, as centre lines in metres: the ground a truck drives on, the
// steep inner walls, the two end walls, the speed pick-ups and the finish band. Segments come
// from the box keys (centre, half length along rotation + pi/2), which are what the bodies are
// made of. The box keys are rounded to millimetres, so two planks that meet can miss each other
// by a millimetre or two, as much as the narrowest opening; the stored end points (in a shifted
// frame, but exact) tell which ends meet, and those are moved together.
class Terrain {
public:
    explicit Terrain(const LevelTable& table);

    const std::vector<Segment>& ground() const { return ground_; }
    const std::vector<Segment>& walls() const { return walls_; }
    const Segment& leftWall() const { return leftWall_; }
    const Segment& rightWall() const { return rightWall_; }
    const std::vector<LevelRecord>& pickups() const { return pickups_; }
    const std::optional<LevelRecord>& finish() const { return finish_; }

    // The ground's extent: leftmost and rightmost x, highest (smallest) and lowest y.
    double leftX() const { return leftX_; }
    double rightX() const { return rightX_; }
    double highestY() const { return highestY_; }
    double lowestY() const { return lowestY_; }

    static Segment segmentOf(const LevelRecord& record);

    // The terrain as it is drawn: the inner walls that stand where no ground plank runs (the
    // stopper past the finish) count as ground, so each is drawn as the face of an earth mass
    // a truck drives up against, not as a plank across the sky. The extent stays that of the
    // ground a truck drives along.
    Terrain asDrawn() const;

private:
    struct End {
        size_t segment;
        bool last;
    };
    static void joinEnds(const LevelTable& table, const std::vector<size_t>& terrainRecords,
                         std::vector<Segment>& segments);
    void pickEndWalls();
    void measure();

    std::vector<Segment> ground_;
    std::vector<Segment> walls_;
    Segment leftWall_;
    Segment rightWall_;
    std::vector<LevelRecord> pickups_;
    std::optional<LevelRecord> finish_;
    double leftX_ = 0;
    double rightX_ = 0;
    double highestY_ = 0;
    double lowestY_ = 0;
};

}  // namespace levelart
