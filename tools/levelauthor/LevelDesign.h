#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace levelauthor {

// Everything that shapes one level table.
//   facts:  the figures the table must show (counts, extents, finish band, end-point offset);
//   split:  how the game-wide totals that have no per-level figure are shared out;
//   knobs:  the feel of the course, free to tune;
//   quirks: the few records that stand apart from the usual form or order.
// Lengths in metres, level frame (x right, y down, origin at the level clip's origin).
struct LevelDesign {
    struct Facts {
        int32_t level;
        int32_t records, terrain, nos, nos1, polylines, openings;
        double widestOpening;
        double leftWallX, rightWallX;
        double groundTop, groundBottom;  // terrain y range without the end walls
        double bandLeft, bandRight, bandTop, bandBottom;
        double offsetX, offsetY;  // end points are stored shifted by minus this
    };
    struct Split {
        int32_t rtlSegments;       // segments drawn right to left
        int32_t verticalSegments;  // segments drawn straight up or down
        int32_t rtlPolylines;      // polylines whose last point lies left of their first
        int32_t storageBreaks;     // polylines stored in two runs instead of one
    };
    struct Knobs {
        double leftWallTop, rightWallTop;
        double startY, finishY;  // ground height at the start and under the finish band
        double startLength;      // flat stretch after the left wall
        double finishLead;       // flat stretch before the finish band
        int32_t drops, merges, overpasses;
        bool junction;
        int32_t hills;  // extra hills between the features
        double swing;   // the most an ease between features climbs or falls
        double maxSlopeDeg, segmentLength;
        double dropLow, dropHigh, overpassLow, overpassHigh;
        // Climbs: a long straight rise steeper than the eases. Flat out, the truck stands up
        // on its back wheels and goes over backwards; leaning into it and easing off, it
        // climbs.
        int32_t climbs;
        double climbDeg, climbRise;
        uint64_t seed;
    };
    // A pick-up placed by hand; NaN keeps the generated value. index counts the level's pick-ups
    // from the left, -1 is the last one.
    struct PickupOverride {
        int32_t index;
        double x = std::numeric_limits<double>::quiet_NaN();
        double width = std::numeric_limits<double>::quiet_NaN();
        double height = std::numeric_limits<double>::quiet_NaN();
        double turnDeg = std::numeric_limits<double>::quiet_NaN();
        double above = std::numeric_limits<double>::quiet_NaN();  // centre above the ground line
    };
    // An end wall whose box was moved (down, along the wall) and turned after its end points.
    // Turns are chosen so the turned wall's foot leans away from the start (left wall, turned
    // clockwise) or towards the finish band, which ends well before it (right wall, clockwise).
    struct WallOddity {
        bool rightWall;
        double shiftDown;
        double turnDeg;
    };
    struct Quirks {
        std::vector<PickupOverride> pickups;
        std::vector<WallOddity> walls;
        int32_t terrainAmongPickups = 0;  // terrain records stored among the pick-ups
        bool nos1AmongTerrain = false;
        bool finishLast = false;
        bool nos1d = false;
        bool solidNos = false;          // one "nos" stored with sensor false
        bool solidNos1 = false;         // one "nos1" stored with sensor false
        bool doubledPlank = false;      // a start-flat plank stored with its whole length as width
        bool shortWall = false;         // the shortest segment of all, a 0.264 m wall
        bool lowestCentre = false;      // the peak segment whose centre is the highest of all
        bool deepestCentre = false;     // the valley segment whose centre is the lowest of all
        bool longRunOut = false;        // level 1: the ground runs on far beyond the finish
        bool verticalLeftWall = false;  // the left end wall stands exactly upright
    };

    Facts facts;
    Split split;
    Knobs knobs;
    Quirks quirks;
};

// The eighteen levels, level 1 first.
std::vector<LevelDesign> levelDesigns();

}  // namespace levelauthor
