#include "tools/levelart/Terrain.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <utility>

namespace levelart {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
// How far an end wall may stand from the ground's end and still close it.
constexpr double kWallReach = 1.0;
// Ends that meet are moved together only when their boxes agree this closely.
constexpr double kSnap = 0.005;

double midX(const Segment& s) { return (s.a.x + s.b.x) / 2; }

}  // namespace

// Here width is a half length, laid off to both sides of the centre. At x 10, width 4 and rotation
// -pi/2 the angle is 0, so the segment runs from x 6 to 14.
Segment Terrain::segmentOf(const LevelRecord& r) {
    const double angle = r.rotation + kHalfPi;
    const double cx = std::cos(angle) * r.width;
    const double cy = std::sin(angle) * r.width;
    return {{r.x - cx, r.y - cy}, {r.x + cx, r.y + cy}};
}

Terrain::Terrain(const LevelTable& table) {
    std::vector<Segment> all;
    // records[k] is the table index of all[k]; joinEnds relies on the two staying in step.
    std::vector<size_t> records;
    for (size_t i = 0; i < table.size(); ++i) {
        const LevelRecord& r = table[i];
        if (r.type != "rectangle") continue;
        if (r.name == "terrain") {
            all.push_back(segmentOf(r));
            records.push_back(i);
        } else if (r.name == "nos" || r.name == "nos1") {
            pickups_.push_back(r);
        } else if (r.name == "finish") {
            finish_ = r;
        }
    }
    // Joining comes before the split so that the ends of ground and walls can still meet each
    // other.
    joinEnds(table, records, all);
    for (const Segment& seg : all) (seg.steep() ? walls_ : ground_).push_back(seg);
    measure();
    pickEndWalls();
}

Terrain Terrain::asDrawn() const {
    Terrain drawn = *this;
    drawn.walls_.clear();
    for (const Segment& w : walls_) {
        const double mid = midX(w);
        // A wall whose middle lies within the x range of some ground plank stays a wall; the
        // others become ground. The copied extent is deliberately not measured again.
        const bool overGround =
            std::any_of(ground_.begin(), ground_.end(),
                        [mid](const Segment& g) { return g.minX() <= mid && mid <= g.maxX(); });
        (overGround ? drawn.walls_ : drawn.ground_).push_back(w);
    }
    return drawn;
}

// Ends that the stored end points say meet go to their common middle; an end whose box lies
// well away from the others (a plank stored with the wrong length) keeps its place.
void Terrain::joinEnds(const LevelTable& table, const std::vector<size_t>& records,
                       std::vector<Segment>& segments) {
    std::map<std::pair<int64_t, int64_t>, std::vector<End>> meets;
    for (size_t k = 0; k < records.size(); ++k) {
        const LevelRecord& r = table[records[k]];
        auto key = [](double x, double y) {
            // Rounding to whole thousandths gives equal keys to ends that differ only by tiny
            // floating-point noise.
            return std::make_pair(std::llround(x * 1000), std::llround(y * 1000));
        };
        if (r.hasEndPoints) {
            meets[key(r.firstX, r.firstY)].push_back({k, false});
            meets[key(r.lastX, r.lastY)].push_back({k, true});
        } else {
            const Segment& s = segments[k];
            meets[key(s.a.x, s.a.y)].push_back({k, false});
            meets[key(s.b.x, s.b.y)].push_back({k, true});
        }
    }
    // Returns a reference, so assigning to the result moves the end inside `segments`.
    auto end = [&segments](const End& e) -> Vec& {
        return e.last ? segments[e.segment].b : segments[e.segment].a;
    };
    for (auto& [key, ends] : meets) {
        if (ends.size() < 2) continue;
        Vec mean;
        for (const End& e : ends) {
            mean.x += end(e).x / static_cast<double>(ends.size());
            mean.y += end(e).y / static_cast<double>(ends.size());
        }
        for (const End& e : ends) {
            Vec& v = end(e);
            // Distance is taken from the mean, not from the other end. Two ends 4 mm apart are 2
            // mm from it and both move; 20 mm apart they are 10 mm from it and both stay.
            if (std::hypot(v.x - mean.x, v.y - mean.y) < kSnap) v = mean;
        }
    }
}

void Terrain::measure() {
    leftX_ = std::numeric_limits<double>::max();
    rightX_ = std::numeric_limits<double>::lowest();
    highestY_ = std::numeric_limits<double>::max();
    lowestY_ = std::numeric_limits<double>::lowest();
    for (const Segment& s : ground_) {
        leftX_ = std::min(leftX_, s.minX());
        rightX_ = std::max(rightX_, s.maxX());
        highestY_ = std::min(highestY_, s.minY());
        lowestY_ = std::max(lowestY_, s.maxY());
    }
    // With no ground the extent would keep its extreme start values. The added plank makes the
    // list non-empty, so the second call to measure() goes no deeper.
    if (ground_.empty()) {
        std::cerr << "levelart: a level table without ground; drawing a flat stand-in\n";
        ground_.push_back({{0.2, 8}, {219.5, 8}});
        measure();
    }
}

// The walls that close the level at its two ends; a table without one gets a stand-in so the
// drawing still closes.
void Terrain::pickEndWalls() {
    const Segment* left = nullptr;
    const Segment* right = nullptr;
    for (const Segment& w : walls_) {
        if (w.maxX() < leftX_ + kWallReach && (!left || midX(w) < midX(*left))) left = &w;
        if (w.minX() > rightX_ - kWallReach && (!right || midX(w) > midX(*right))) right = &w;
    }
    auto standIn = [this](double x, const char* side) {
        std::cerr << "levelart: no " << side << " end wall; a stand-in closes the ground\n";
        return Segment{{x, highestY_ - 4}, {x, lowestY_}};
    };
    // `left` and `right` point into walls_, so the walls are copied out here and compared by
    // address below, before walls_ is replaced.
    leftWall_ = left ? *left : standIn(leftX_, "left");
    rightWall_ = right ? *right : standIn(rightX_, "right");
    std::vector<Segment> inner;
    for (const Segment& w : walls_) {
        if (&w != left && &w != right) inner.push_back(w);
    }
    walls_ = std::move(inner);
}

}  // namespace levelart
