#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/levelauthor/LevelDesign.h"
#include "tools/levelauthor/Point.h"
#include "tools/levelauthor/Rng.h"

namespace levelauthor {

// Lays out the terrain of one level as polylines in the level frame. The driven ground runs from
// the left end wall to the right one; openings cut it, drops and merges step it, so it is several
// polylines in a row. Overpasses are higher pieces over the ground, polylines of their own.
//
// Every feature is built so a truck driving right can pass it: drops and overpasses end in a
// fall onto lower ground, merges and junctions rise off the ground with the lower piece running
// on underneath, openings are crossed level or downwards (with a small kicker before the wide
// ones), and slopes stay under the level's maximum slope, except on the climbs: a straight rise
// steeper than the eases, from a long plank at its foot, taken slowly with the nose held down.
// Where the ground curves up (the foot of a climb, the bottom of a descent) it is laid in long
// planks, so a truck that lands on its roof there touches one plank, not a new one at every rock.
//
// The camera cannot look far above y 2.6, so the driven ground stays below that height; a level
// whose top is higher has its summit off the road, a steep rise between the finish band and the
// right end wall. Likewise the camera cannot look far below y 12.2: a level whose bottom is
// lower has it in a pit between the finish band and the right end wall.
class Course {
public:
    struct Piece {
        std::vector<Point> points;  // in drawing order, first to last
        bool overpass = false;
    };
    struct Opening {
        int32_t left;
        int32_t right;
    };
    struct Counts {
        int32_t ltr = 0;
        int32_t rtl = 0;
        int32_t vertical = 0;
    };

    explicit Course(const LevelDesign& design);
    ~Course();

    const std::vector<Piece>& pieces() const { return pieces_; }
    size_t leftPiece() const { return leftPiece_; }
    size_t rightPiece() const { return rightPiece_; }
    const std::vector<Opening>& openings() const { return openings_; }
    // The start-flat segment stored with its whole length as width (level 12), if any.
    bool hasDoubledPlank() const { return hasDoubled_; }
    std::pair<Point, Point> doubledPlank() const { return {doubledA_, doubledB_}; }
    // Segment directions before collinear splits topped them up to the level's share.
    Counts naturalCounts() const { return natural_; }
    Rng& rng() { return rng_; }

    static Counts countDirections(const std::vector<Piece>& pieces);

private:
    enum class StepKind;
    struct Step;

    void plan();
    bool planOnce(int32_t hills);
    std::vector<Step> makeEvents();
    std::vector<double> gapWidths();
    Step gap(double width);
    Step drop();
    Step merge(StepKind kind);
    Step overpass();
    Step climb();
    Step peak();
    Step valley();
    void assignWalls(std::vector<Step>& events);
    void order(std::vector<Step>& events);
    std::pair<double, double> window(const Step& e) const;
    double afterEvent(const Step& e, double y) const;
    void addEase(double target, double& y);
    double pickHeight(double lo, double hi, double from);

    void lay();
    void reverseSome();
    void layStartFlat();
    void layFinish();
    double summitWidth(int32_t footX) const;
    void laySummit(int32_t footX);
    void layPit(int32_t footX);
    void layStep(const Step& s);
    void layEase(const Step& s);
    void layGap(const Step& s);
    void layDrop(const Step& s);
    void layMerge(const Step& s, bool junction);
    void layOverpass(const Step& s);
    void layClimb(const Step& s);
    void layPeak(const Step& s, double apexY, double sign);
    void addPoint(double x, double y);
    void addPoint(Point p);
    void endPiece();
    void startPiece(Point p);

    bool fitsShare(const Counts& c) const;
    void balance();
    bool splitLongest(bool rightToLeft);
    void checkOpenings() const;

    const LevelDesign& design_;
    Rng rng_;
    std::vector<Step> steps_;
    std::vector<Piece> pieces_;
    Piece cur_;
    size_t leftPiece_ = 0;
    size_t rightPiece_ = 0;
    std::vector<Opening> openings_;
    std::vector<size_t> junctionPieces_;
    double segmentLength_ = 0;
    int32_t fewerHills_ = 0;
    double swingScale_ = 1;
    double progress_ = 0;  // share of the features laid so far, while planning
    double roadTop_ = 0;   // the highest the driven ground goes
    bool summitOffRoad_ = false;
    bool valleyOffRoad_ = false;
    double roadBottom_ = 0;  // the lowest the driven ground goes
    double summitQ1_ = 0;    // the summit's flanks: rise to the apex and fall after it
    double summitQ2_ = 0;
    double peakShare_ = 0.3;
    double valleyShare_ = 0.7;
    double x_ = 0;
    double y_ = 0;
    bool hasDoubled_ = false;
    Point doubledA_;
    Point doubledB_;
    Counts natural_;
};

}  // namespace levelauthor
