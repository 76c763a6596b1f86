#include "tools/levelauthor/Course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

namespace levelauthor {

namespace {

constexpr double kPi = 3.14159265358979323846;

double tanDeg(double deg) { return std::tan(deg * kPi / 180.0); }

// Level 1's ground runs on beyond the finish to a right wall at 249.895 .. 249.925 m; its last
// segment before the summit is the longest of all, 40.976 m. It climbs by 8.2 degrees (a whole
// number of millimetres across and up, so its length stays exact) from a little before the
// finish: the truck, which coasts once it has crossed the finish, slows on it and stays nearer
// the screen's right edge, where the camera stops, through the delay before the results.
constexpr int32_t kRunOutWallBottom = 249895;
constexpr int32_t kRunOutWallTop = 249925;
constexpr int32_t kRunOutLength = 40976;
constexpr int32_t kRunOutAcross = 40560;
constexpr int32_t kRunOutRise = 5824;

// Level 12's doubled plank: a start-flat segment 2.109 m long.
constexpr double kDoubledFrom = 3.8;
constexpr double kDoubledLength = 2.109;

constexpr double kShortWall = 0.264;

// A wall hanging from a lip leaves at least kWallClearance of air above the lower ground, so a
// truck that tumbles off the lip cannot wedge itself under it.
constexpr double kWallClearance = 1.2;
constexpr double kHangingWallDrop = 1.5;
double hangingWall(double drop) { return std::min(0.8, drop - kWallClearance); }

// Ground lower than this lies under the pedals on the tallest screens, so the driven ground
// reaches it only where the finish has to be lower; a level whose bottom is lower has it off the
// road, after the finish band.
constexpr double kCameraBottom = 12.2;
// The camera looks no higher than about this, so the driven ground stays at or below it.
constexpr double kRoadTop = 2.6;
// An off-road summit: its flanks run at most this far across per metre of height, and it starts
// this far after the finish band, which ends the run before anyone reaches it.
constexpr double kSummitRun = 0.35;
constexpr double kSummitSteepest = 0.05;
constexpr double kSummitClearance = 0.3;
// The apex's flanks are at least this far across, so neither is shorter than the shortest
// segment of all (0.264 m).
constexpr double kSummitFlank = 0.3;

// How much steeper than its average slope the middle of an ease is.
constexpr double kEaseSteepness = 1.3;

std::runtime_error fail(const LevelDesign& design, const std::string& what) {
    return std::runtime_error("level " + std::to_string(design.facts.level) + ": " + what);
}

}  // namespace

enum class Course::StepKind { Ease, Gap, Drop, Merge, Junction, Overpass, Climb, Peak, Valley };

struct Course::Step {
    StepKind kind = StepKind::Ease;
    double length = 0;  // horizontal extent
    double minLength = 0;
    double weight = 0;  // share of the slack (eases only)
    double y = 0;       // ease target
    // Gap: an opening of `width`, after a kicker, landing `landDrop` lower.
    double width = 0;
    double kickLength = 0;  // and the length and rise of a climb's crest
    double kickRise = 0;
    double landDrop = 0;
    double landLength = 0;
    // Drop depth, merge rise, overpass height.
    double height = 0;
    double overlap = 0;    // drop: the landing starts this far back under the lip
    double back = 0;       // merge: the higher piece starts this far back on the lower one
    double approach = 0;   // drop, merge: flat run before the lip or the foot of the ramp
    double ramp = 0;       // merge, overpass: horizontal length of the ramp
    double extension = 0;  // merge: the lower piece runs on this far under the ramp
    double lead = 0;       // overpass: ground before the foot of its ramp
    double plateau = 0;
    // A wall hanging from the end of the piece: the back of a drop or an overpass, or the
    // buried end of the lower piece of a merge. Shift 0 is an upright wall.
    double wallDepth = 0;
    double wallShift = 0;
    // Peak and valley: a pointed top (or bottom) between two short straight flanks.
    double p1 = 0, q1 = 0, p2 = 0, q2 = 0;
};

Course::Course(const LevelDesign& design) : design_(design), rng_(design.knobs.seed) {
    const auto& f = design_.facts;
    const auto& k = design_.knobs;
    const int32_t pieces =
        1 + f.openings + k.drops + k.merges + (k.junction ? 1 : 0) + k.overpasses;
    if (pieces != f.polylines) {
        throw fail(design_, "features give " + std::to_string(pieces) + " polylines, not " +
                                std::to_string(f.polylines));
    }
    summitOffRoad_ = f.groundTop < kRoadTop;
    roadTop_ = std::max(f.groundTop, kRoadTop);
    valleyOffRoad_ = f.groundBottom > kCameraBottom && k.finishY < f.groundBottom - 0.0005;
    roadBottom_ = valleyOffRoad_ ? std::max(kCameraBottom, k.finishY) : f.groundBottom;
    // Coarser segments until the level's share of segments leaves room for the splits.
    for (int32_t attempt = 0;; ++attempt) {
        rng_ = Rng(k.seed);
        segmentLength_ = k.segmentLength * std::pow(1.08, attempt);
        fewerHills_ = attempt / 3;  // and, failing that, fewer hills
        pieces_.clear();
        openings_.clear();
        junctionPieces_.clear();
        hasDoubled_ = false;
        plan();
        lay();
        natural_ = countDirections(pieces_);
        if (fitsShare(natural_) || attempt == 30) break;
    }
    balance();
    checkOpenings();
}

bool Course::fitsShare(const Counts& c) const {
    const int32_t rtl = design_.split.rtlSegments < 0 ? c.rtl : design_.split.rtlSegments;
    return c.rtl <= rtl && c.ltr <= design_.facts.terrain - rtl - design_.split.verticalSegments;
}

Course::~Course() = default;

// ---------------------------------------------------------------------------------------------
// Planning: the features in a shuffled order, with eases (smooth climbs and descents) between
// them that bring the ground to a height each feature has room for.

void Course::plan() {
    for (int32_t attempt = 0; attempt < 60; ++attempt) {
        // Each failed try plans calmer: fewer extra hills, smaller swings.
        swingScale_ = std::pow(0.92, attempt);
        if (planOnce(std::max(0, design_.knobs.hills - fewerHills_ - attempt / 3))) return;
    }
    throw fail(design_, "the features do not fit between the start and the finish");
}

bool Course::planOnce(int32_t hills) {
    const auto& f = design_.facts;
    const auto& k = design_.knobs;
    std::vector<Step> events = makeEvents();
    assignWalls(events);
    order(events);

    std::vector<int32_t> hillsBefore(events.size() + 1, 0);
    for (int32_t i = 0; i < hills; ++i) {
        ++hillsBefore[static_cast<size_t>(rng_.below(static_cast<int32_t>(events.size()) + 1))];
    }

    steps_.clear();
    double y = k.startY;
    for (size_t i = 0; i < events.size(); ++i) {
        progress_ = static_cast<double>(i) / static_cast<double>(events.size());
        for (int32_t h = 0; h < hillsBefore[i]; ++h) {
            addEase(pickHeight(roadTop_ + 0.4, roadBottom_ - 0.4, y), y);
        }
        const Step& e = events[i];
        if (e.kind == StepKind::Peak) {
            addEase(f.groundTop + e.q1, y);
        } else if (e.kind == StepKind::Valley) {
            addEase(f.groundBottom - e.q1, y);
        } else {
            const auto [lo, hi] = window(e);
            if (y >= lo && y <= hi && rng_.chance(0.35)) {
                steps_.push_back(e);
                y = afterEvent(e, y);
                continue;
            }
            if (lo > hi) {
                if (std::getenv("VM_LEVELAUTHOR_DEBUG") != nullptr) {
                    std::fprintf(stderr, "level %d: no room for a feature of kind %d\n",
                                 design_.facts.level, static_cast<int>(e.kind));
                }
                return false;
            }
            addEase(pickHeight(lo, hi, y), y);
        }
        steps_.push_back(e);
        y = afterEvent(e, y);
    }
    progress_ = 1.0;
    for (int32_t h = 0; h < hillsBefore.back(); ++h) {
        addEase(pickHeight(roadTop_ + 0.4, roadBottom_ - 0.4, y), y);
    }
    addEase(k.finishY, y);

    const double from = f.leftWallX + k.startLength;
    const double to = f.bandLeft - k.finishLead;
    double needed = 0;
    double weights = 0;
    double eases = 0;
    for (Step& s : steps_) {
        needed += s.kind == StepKind::Ease ? s.minLength : s.length;
        if (s.kind == StepKind::Ease) eases += s.minLength;
        weights += s.weight;
    }
    const double slack = (to - from) - needed;
    if (std::getenv("VM_LEVELAUTHOR_DEBUG") != nullptr) {
        std::fprintf(stderr, "level %d: hills %d, %zu steps need %.1f m (eases %.1f) of %.1f\n",
                     design_.facts.level, hills, steps_.size(), needed, eases, to - from);
    }
    if (slack < 0) return false;
    for (Step& s : steps_) {
        if (s.kind == StepKind::Ease) {
            s.length = s.minLength + slack * s.weight / weights;
        }
    }
    return true;
}

std::vector<Course::Step> Course::makeEvents() {
    const auto& k = design_.knobs;
    std::vector<Step> events;
    for (double w : gapWidths()) events.push_back(gap(w));
    for (int32_t i = 0; i < k.drops; ++i) events.push_back(drop());
    for (int32_t i = 0; i < k.merges; ++i) events.push_back(merge(StepKind::Merge));
    if (k.junction) events.push_back(merge(StepKind::Junction));
    for (int32_t i = 0; i < k.overpasses; ++i) events.push_back(overpass());
    for (int32_t i = 0; i < k.climbs; ++i) events.push_back(climb());
    const Step summit = peak();
    if (summitOffRoad_) {
        summitQ1_ = summit.q1;
        summitQ2_ = summit.q2;
    } else {
        events.push_back(summit);
    }
    if (k.finishY < design_.facts.groundBottom - 0.0005 && !valleyOffRoad_) {
        events.push_back(valley());
    }
    return events;
}

// Opening widths: the widest, then others below it; level 11 also has the narrowest of all.
std::vector<double> Course::gapWidths() {
    const auto& f = design_.facts;
    std::vector<double> widths;
    for (int32_t i = 0; i < f.openings; ++i) {
        double w = i == 0 ? f.widestOpening : rng_.range(0.02, f.widestOpening * 0.97);
        if (i == 1 && design_.quirks.lowestCentre) w = 0.002;
        widths.push_back(std::round(w * 1000.0) / 1000.0);
    }
    return widths;
}

// Wide openings get a kicker before them and a landing well below it.
Course::Step Course::gap(double width) {
    Step s{StepKind::Gap};
    s.width = width;
    if (width >= 0.4) {
        s.kickLength = rng_.range(1.5, 2.5);
        s.kickRise = s.kickLength * tanDeg(rng_.range(5.0, 9.0));
        s.landDrop = 0.15 + 0.45 * width;
    } else {
        s.landDrop = width < 0.05 ? 0.0 : rng_.range(0.03, 0.12);
    }
    s.landLength = rng_.range(2.0, 3.5);
    s.length = s.kickLength + width + s.landLength;
    return s;
}

Course::Step Course::drop() {
    const auto& k = design_.knobs;
    Step s{StepKind::Drop};
    s.height = rng_.range(k.dropLow, k.dropHigh);
    s.overlap = rng_.range(0.4, 1.0);
    s.approach = std::max(1.6, s.overlap + rng_.range(0.6, 1.0));
    s.landLength = rng_.range(2.0, 3.0);
    if (s.height >= kHangingWallDrop) s.wallDepth = rng_.range(0.3, hangingWall(s.height));
    s.length = s.approach + s.landLength;
    return s;
}

// A ramp steep enough that the lower piece, running on under it, keeps clear of it.
Course::Step Course::merge(StepKind kind) {
    Step s{kind};
    const double theta = rng_.range(0.6, 0.95) * design_.knobs.maxSlopeDeg;
    const double shortest = std::max(2.0, 0.45 / tanDeg(theta));
    s.ramp = rng_.range(shortest, shortest + 1.7);
    s.height = s.ramp * tanDeg(theta);
    s.extension = rng_.range(0.7, 0.85) * s.ramp;
    s.approach = rng_.range(1.5, 2.2);
    s.back = kind == StepKind::Junction ? 0.0 : rng_.range(0.5, s.approach - 0.8);
    if (rng_.chance(0.5)) s.wallDepth = rng_.range(0.3, 1.0);
    s.length = s.approach + s.ramp;
    return s;
}

Course::Step Course::overpass() {
    const auto& k = design_.knobs;
    Step s{StepKind::Overpass};
    s.height = rng_.range(k.overpassLow, k.overpassHigh);
    s.ramp = s.height / tanDeg(rng_.range(0.45, 0.75) * k.maxSlopeDeg);
    s.lead = rng_.range(0.6, 1.0);
    s.plateau = rng_.range(1.5, 4.0);
    s.landLength = rng_.range(3.0, 4.5);
    if (s.height >= kHangingWallDrop) s.wallDepth = rng_.range(0.3, hangingWall(s.height));
    s.length = s.lead + s.ramp + s.plateau + s.landLength;
    return s;
}

// A long plank at the foot, a straight rise at about the level's climbing slope, and a crest
// at half that slope onto a flat top.
Course::Step Course::climb() {
    const auto& k = design_.knobs;
    Step s{StepKind::Climb};
    const double slope = rng_.range(0.9, 1.0) * k.climbDeg;
    s.height = rng_.range(0.75, 1.0) * k.climbRise;
    s.kickRise = 0.25 * s.height;  // the crest's share of the height
    s.ramp = (s.height - s.kickRise) / tanDeg(slope);
    s.kickLength = s.kickRise / tanDeg(slope / 2.0);
    s.approach = rng_.range(2.5, 3.5);
    s.plateau = rng_.range(2.0, 3.0);
    s.length = s.approach + s.ramp + s.kickLength + s.plateau;
    return s;
}

// The top of the level is a pointed peak: short straight flanks keep the centres of the
// segments beside it from rising above the highest centre of all (y 0.202).
Course::Step Course::peak() {
    const double minFlank = std::max(0.25, 2.0 * (0.204 - design_.facts.groundTop));
    Step s{StepKind::Peak};
    s.q1 = design_.quirks.lowestCentre ? 0.184 : minFlank + rng_.range(0.0, 0.2);
    s.q2 = minFlank + rng_.range(0.05, 0.3);
    s.p1 = std::max(1.0, s.q1 / tanDeg(rng_.range(8.0, 12.0)));
    s.p2 = std::max(1.0, s.q2 / tanDeg(rng_.range(8.0, 12.0)));
    s.length = s.p1 + s.p2;
    return s;
}

// The bottom of the level, unless the finish is there; level 13's keeps the lowest centre of
// all at y 13.298.
Course::Step Course::valley() {
    Step s{StepKind::Valley};
    s.q1 = design_.quirks.deepestCentre ? 0.084 : rng_.range(0.2, 0.4);
    s.q2 = rng_.range(0.2, 0.4);
    s.p1 = std::max(1.0, s.q1 / tanDeg(rng_.range(6.0, 10.0)));
    s.p2 = std::max(1.0, s.q2 / tanDeg(rng_.range(6.0, 10.0)));
    s.length = s.p1 + s.p2;
    return s;
}

// The features in a random order, the peak (if on the road) somewhere in the first half and the
// valley after it.
void Course::order(std::vector<Step>& events) {
    std::vector<Step> features, peaks, valleys;
    for (const Step& e : events) {
        if (e.kind == StepKind::Peak) {
            peaks.push_back(e);
        } else if (e.kind == StepKind::Valley) {
            valleys.push_back(e);
        } else {
            features.push_back(e);
        }
    }
    rng_.shuffle(features);
    const double n = static_cast<double>(features.size());
    const size_t peakAt = static_cast<size_t>(std::lround(rng_.range(0.2, 0.5) * n));
    const size_t valleyAt = static_cast<size_t>(std::lround(rng_.range(0.6, 0.85) * n));
    events.clear();
    for (size_t i = 0; i <= features.size(); ++i) {
        if (i == peakAt) events.insert(events.end(), peaks.begin(), peaks.end());
        if (i == valleyAt) events.insert(events.end(), valleys.begin(), valleys.end());
        if (i < features.size()) events.push_back(features[i]);
    }
    peakShare_ = static_cast<double>(peakAt) / std::max(1.0, n);
    valleyShare_ = static_cast<double>(valleyAt) / std::max(1.0, n);
}

// Picks which walls stand upright (the level's share of vertical segments) and tilts the others
// a little forwards or backwards. Upright walls go first to the buried ends of merges, which no
// truck can reach; merges grow such walls when there are too few.
void Course::assignWalls(std::vector<Step>& events) {
    const int32_t upright =
        design_.split.verticalSegments - (design_.quirks.verticalLeftWall ? 1 : 0);
    auto merge = [](const Step& s) {
        return s.kind == StepKind::Merge || s.kind == StepKind::Junction;
    };
    std::vector<size_t> buried, hanging;
    for (size_t i = 0; i < events.size(); ++i) {
        if (merge(events[i]) && events[i].wallDepth == 0 &&
            static_cast<int32_t>(buried.size()) < upright && rng_.chance(0.7)) {
            events[i].wallDepth = rng_.range(0.3, 1.0);
        }
        if (events[i].wallDepth > 0) (merge(events[i]) ? buried : hanging).push_back(i);
    }
    for (size_t i = 0; i < events.size() && static_cast<int32_t>(buried.size()) < upright; ++i) {
        if (merge(events[i]) && events[i].wallDepth == 0) {
            events[i].wallDepth = rng_.range(0.3, 1.0);
            buried.push_back(i);
        }
    }
    if (static_cast<int32_t>(buried.size()) < upright) {
        throw fail(design_, "too few merges for the vertical segments");
    }
    rng_.shuffle(buried);
    for (size_t n = 0; n < buried.size(); ++n) {
        Step& s = events[buried[n]];
        if (static_cast<int32_t>(n) < upright) {
            s.wallShift = 0;
            if (n == 0 && design_.quirks.shortWall) s.wallDepth = kShortWall;
        } else {
            hanging.push_back(buried[n]);
        }
    }
    for (size_t i : hanging) {
        events[i].wallShift = (rng_.chance(0.5) ? -1.0 : 1.0) * rng_.range(0.04, 0.2);
    }
}

// The ground heights at which a feature fits between the level's top and bottom.
std::pair<double, double> Course::window(const Step& e) const {
    const double top = roadTop_;
    const double bottom = roadBottom_;
    switch (e.kind) {
        case StepKind::Gap:
            return {top + 0.3 + e.kickRise, bottom - 0.3 - e.landDrop};
        case StepKind::Drop:
            return {top + 0.3, bottom - 0.3 - e.height};
        case StepKind::Merge:
        case StepKind::Junction:
            return {top + 0.35 + e.height, bottom - 0.25 - e.wallDepth};
        case StepKind::Overpass:
            return {top + 0.35 + e.height, bottom - 0.3};
        case StepKind::Climb:
            return {top + 0.3 + e.height, bottom - 0.3};
        default:
            return {top + 0.4, bottom - 0.4};
    }
}

double Course::afterEvent(const Step& e, double y) const {
    switch (e.kind) {
        case StepKind::Gap:
            return y + e.landDrop;
        case StepKind::Drop:
            return y + e.height;
        case StepKind::Merge:
        case StepKind::Junction:
        case StepKind::Climb:
            return y - e.height;
        case StepKind::Peak:
            return design_.facts.groundTop + e.q2;
        case StepKind::Valley:
            return design_.facts.groundBottom - e.q2;
        default:
            return y;
    }
}

void Course::addEase(double target, double& y) {
    Step s{StepKind::Ease};
    s.y = target;
    s.minLength = std::max(
        1.0, kEaseSteepness * std::fabs(target - y) / tanDeg(design_.knobs.maxSlopeDeg * 0.95));
    s.weight = rng_.range(1.0, 2.0);
    steps_.push_back(s);
    y = target;
}

// A height near the course's baseline (up from the start towards the peak, down to the valley,
// then to the finish), at most two swings from where the ground is, kept within [lo, hi].
double Course::pickHeight(double lo, double hi, double from) {
    const auto& k = design_.knobs;
    const double mid = (roadTop_ + roadBottom_) / 2.0;
    const double range = roadBottom_ - roadTop_;
    const double xs[] = {0.0, peakShare_, valleyShare_, 1.0};
    const double bend = 0.2 * range * swingScale_;
    const double ys[] = {k.startY, mid - bend, mid + bend, k.finishY};
    double base = k.finishY;
    for (int32_t i = 0; i < 3; ++i) {
        if (progress_ <= xs[i + 1]) {
            const double t = (progress_ - xs[i]) / std::max(1e-9, xs[i + 1] - xs[i]);
            base = ys[i] + (ys[i + 1] - ys[i]) * std::clamp(t, 0.0, 1.0);
            break;
        }
    }
    const double swing = k.swing * swingScale_;
    const double lower = std::max(lo, from - 2.0 * swing);
    const double upper = std::min(hi, from + 2.0 * swing);
    if (lower > upper) return from < lo ? lo : hi;
    return std::clamp(base + rng_.range(-swing, swing), lower, upper);
}

// ---------------------------------------------------------------------------------------------
// Laying the points.

void Course::addPoint(Point p) {
    if (!cur_.points.empty() && cur_.points.back() == p) return;
    cur_.points.push_back(p);
    x_ = p.xm();
    y_ = p.ym();
}

void Course::addPoint(double x, double y) { addPoint(Point::at(x, y)); }

void Course::startPiece(Point p) {
    cur_ = Piece{};
    addPoint(p);
}

void Course::endPiece() {
    // Overpasses are stored as they are laid, so the first ground piece need not come first.
    if (pieces_.empty() ||
        std::none_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return !p.overpass; })) {
        leftPiece_ = pieces_.size();
    }
    pieces_.push_back(cur_);
    cur_ = Piece{};
}

void Course::lay() {
    const auto& f = design_.facts;
    const auto& k = design_.knobs;
    int32_t tilt = 0;
    if (!design_.quirks.verticalLeftWall) {
        tilt = 2 * (rng_.below(16) + 5) * (rng_.chance(0.5) ? 1 : -1);
    }
    const int32_t wallX = Point::mm(f.leftWallX);
    startPiece({wallX - tilt / 2, Point::mm(k.leftWallTop)});
    addPoint(Point{wallX + tilt / 2, Point::mm(k.startY)});
    layStartFlat();
    for (const Step& s : steps_) layStep(s);
    layFinish();
    rightPiece_ = pieces_.size() - 1;
    reverseSome();
}

// The level's share of polylines drawn right to left: any but the two with the end walls and
// the two that meet at a junction. Of the possible choices, the one that brings the right-to-left
// segments closest to (not over) the level's share, so few splits are needed to top it up.
void Course::reverseSome() {
    std::vector<size_t> candidates;
    for (size_t i = 0; i < rightPiece_; ++i) {
        if (i == leftPiece_) continue;
        if (std::find(junctionPieces_.begin(), junctionPieces_.end(), i) == junctionPieces_.end()) {
            candidates.push_back(i);
        }
    }
    rng_.shuffle(candidates);
    const int32_t wanted = design_.split.rtlPolylines;
    if (static_cast<int32_t>(candidates.size()) < wanted || wanted > 2) {
        throw fail(design_, "cannot draw that many polylines right to left");
    }
    auto gain = [this](size_t piece) {
        const Counts c = countDirections({pieces_[piece]});
        return c.ltr - c.rtl;
    };
    const int32_t base = countDirections(pieces_).rtl;
    const int32_t share = design_.split.rtlSegments < 0 ? 1000 : design_.split.rtlSegments;
    std::vector<size_t> best;
    int32_t bestCount = -1;
    auto consider = [&](const std::vector<size_t>& choice) {
        int32_t count = base;
        for (size_t c : choice) count += gain(c);
        const bool better = bestCount < 0 ||
                            (count <= share && (bestCount > share || count > bestCount)) ||
                            (count > share && bestCount > share && count < bestCount);
        if (better) {
            best = choice;
            bestCount = count;
        }
    };
    if (wanted == 0) return;
    for (size_t a = 0; a < candidates.size(); ++a) {
        if (wanted == 1) {
            consider({candidates[a]});
            continue;
        }
        for (size_t b = a + 1; b < candidates.size(); ++b) consider({candidates[a], candidates[b]});
    }
    for (size_t piece : best)
        std::reverse(pieces_[piece].points.begin(), pieces_[piece].points.end());
}

void Course::layStartFlat() {
    const double x0 = x_;
    const double length = design_.knobs.startLength;
    std::vector<double> at;
    if (design_.quirks.doubledPlank) {
        at = {kDoubledFrom, kDoubledFrom + kDoubledLength};
    }
    const int32_t n =
        std::max(2, static_cast<int32_t>(std::lround(length / (1.6 * segmentLength_))));
    for (int32_t i = 1; i < n; ++i) {
        const double t = length * i / n;
        bool near = false;
        for (double a : at) near = near || std::fabs(a - t) < 1.2;
        if (!near) at.push_back(t);
    }
    at.push_back(length);
    std::sort(at.begin(), at.end());
    for (double t : at) {
        const Point before = cur_.points.back();
        addPoint(x0 + t, y_);
        if (design_.quirks.doubledPlank && std::fabs(t - (kDoubledFrom + kDoubledLength)) < 1e-9) {
            hasDoubled_ = true;
            doubledA_ = before;
            doubledB_ = cur_.points.back();
        }
    }
}

void Course::layFinish() {
    const auto& f = design_.facts;
    const auto& k = design_.knobs;
    int32_t bottomX = 0;
    int32_t topX = 0;
    if (design_.quirks.longRunOut) {
        bottomX = kRunOutWallBottom;
        topX = kRunOutWallTop;
    } else {
        const int32_t tilt = 2 * (rng_.below(16) + 5) * (rng_.chance(0.5) ? 1 : -1);
        bottomX = Point::mm(f.rightWallX) - tilt / 2;
        topX = Point::mm(f.rightWallX) + tilt / 2;
    }
    const int32_t summitX = summitOffRoad_ ? bottomX - Point::mm(summitWidth(bottomX)) : bottomX;
    int32_t flatEnd = design_.quirks.longRunOut ? summitX - kRunOutLength : summitX;
    if (valleyOffRoad_) flatEnd = Point::mm(f.bandRight + kSummitClearance);
    if (flatEnd <= Point::mm(x_)) throw fail(design_, "no room for the flat before the finish");
    const double length = (flatEnd - Point::mm(x_)) / 1000.0;
    const int32_t n =
        std::max(2, static_cast<int32_t>(std::lround(length / (1.6 * segmentLength_))));
    const double x0 = x_;
    for (int32_t i = 1; i < n; ++i) addPoint(x0 + length * i / n, k.finishY);
    addPoint(Point{flatEnd, Point::mm(k.finishY)});
    if (design_.quirks.longRunOut) {
        addPoint(Point{flatEnd + kRunOutAcross, Point::mm(k.finishY) - kRunOutRise});
    }
    if (summitOffRoad_) laySummit(bottomX);
    if (valleyOffRoad_) layPit(bottomX);
    addPoint(Point{topX, Point::mm(k.rightWallTop)});
    endPiece();
}

// Past the finish band, the level's bottom: down from the finish height and a little further to
// the foot of the right end wall. Level 13's keeps the lowest centre of all at y 13.298.
void Course::layPit(int32_t footX) {
    const double bottom = design_.facts.groundBottom;
    const double last = design_.quirks.deepestCentre ? 0.084 : 0.3;
    const double room = footX / 1000.0 - x_;
    addPoint(x_ + 0.55 * room, bottom - last);
    addPoint(Point{footX, Point::mm(bottom)});
}

// As wide as the room after the finish band allows, up to flanks of kSummitRun; level 1's sits
// after its long run-out instead.
double Course::summitWidth(int32_t footX) const {
    const auto& f = design_.facts;
    const double height = 2.0 * (design_.knobs.finishY - f.groundTop);  // up and down again
    double width = kSummitRun * height;
    if (!design_.quirks.longRunOut) {
        width = std::min(width, footX / 1000.0 - f.bandRight - kSummitClearance);
    }
    if (width < kSummitSteepest * height + 2.0 * kSummitFlank) {
        throw fail(design_, "no room for the summit");
    }
    return width;
}

// From the finish height up to the level's top, a pointed apex between the peak's short flanks,
// and down again to the foot of the right end wall, which keeps the wall as low as before.
void Course::laySummit(int32_t footX) {
    const double top = design_.facts.groundTop;
    const double base = design_.knobs.finishY;
    const double room = footX / 1000.0 - x_;
    const double run = room / (2.0 * (base - top));
    const double flank1 = std::max(kSummitFlank, run * summitQ1_);
    const double flank2 = std::max(kSummitFlank, run * summitQ2_);
    const double rise = y_ - top - summitQ1_;  // from the height the summit starts at
    const double fall = base - top - summitQ2_;
    const double across = (room - flank1 - flank2) / (rise + fall);  // per metre of height
    addPoint(x_ + across * rise, top + summitQ1_);
    addPoint(x_ + flank1, top);
    addPoint(x_ + flank2, top + summitQ2_);
    addPoint(Point{footX, Point::mm(base)});
}

void Course::layStep(const Step& s) {
    switch (s.kind) {
        case StepKind::Ease:
            layEase(s);
            break;
        case StepKind::Gap:
            layGap(s);
            break;
        case StepKind::Drop:
            layDrop(s);
            break;
        case StepKind::Merge:
            layMerge(s, false);
            break;
        case StepKind::Junction:
            layMerge(s, true);
            break;
        case StepKind::Overpass:
            layOverpass(s);
            break;
        case StepKind::Climb:
            layClimb(s);
            break;
        case StepKind::Peak:
            layPeak(s, design_.facts.groundTop, 1.0);
            break;
        case StepKind::Valley:
            layPeak(s, design_.facts.groundBottom, -1.0);
            break;
    }
}

// An ease: level at both ends, rounding into and out of a straight middle part whose slope is
// kEaseSteepness times the average slope.
void Course::layEase(const Step& s) {
    const double x0 = x_;
    const double y0 = y_;
    const double dy = s.y - y0;
    const int32_t most = std::max(1, static_cast<int32_t>(s.length / 0.6));
    const int32_t wanted = static_cast<int32_t>(std::lround(s.length / segmentLength_));
    const bool gentle = std::fabs(dy) < 0.1 * s.length;  // one straight segment will do
    const int32_t n = std::clamp(wanted, gentle ? 1 : 2, std::min(14, most));
    constexpr double a = 1.0 - 1.0 / kEaseSteepness;  // share of each rounded end
    auto profile = [](double t) {
        if (t < a) return t * t / (2.0 * a) / (1.0 - a);
        if (t > 1.0 - a) return 1.0 - (1.0 - t) * (1.0 - t) / (2.0 * a) / (1.0 - a);
        return (a / 2.0 + (t - a)) / (1.0 - a);
    };
    // The concave end (the foot of a climb, the bottom of a descent) is one long plank over the
    // whole rounded part, so a truck that lands on its roof there rests on one plank; the rest
    // shares the other points evenly.
    const bool footFirst = dy < 0;
    auto at = [&](int32_t i) {
        if (n < 3) return static_cast<double>(i) / n;
        const int32_t j = footFirst ? n - i : i;
        const double u = j == n ? 1.0 : (1.0 - a) * j / (n - 1);
        return footFirst ? 1.0 - u : u;
    };
    for (int32_t i = 1; i <= n; ++i) {
        const double t = at(i);
        addPoint(x0 + s.length * t, y0 + dy * profile(t));
    }
}

// Ground, an optional kicker, then nothing for `width`, then the landing a little lower.
void Course::layGap(const Step& s) {
    const double base = y_;
    if (s.kickLength > 0) addPoint(x_ + s.kickLength, base - s.kickRise);
    const Point lip = cur_.points.back();
    endPiece();
    const Point landing{lip.x + Point::mm(s.width), Point::mm(base + s.landDrop)};
    openings_.push_back({lip.x, landing.x});
    startPiece(landing);
    addPoint(x_ + s.landLength, y_);
}

// A lip with a hanging back wall; the lower ground starts back under the lip.
void Course::layDrop(const Step& s) {
    const double y0 = y_;
    addPoint(x_ + s.approach, y0);
    const Point lip = cur_.points.back();
    if (s.wallDepth > 0) addPoint(lip.xm() + s.wallShift, y0 + s.wallDepth);
    endPiece();
    startPiece(Point::at(lip.xm() - s.overlap, y0 + s.height));
    addPoint(lip.xm() + s.landLength, y_);
}

// The higher piece starts on the lower one (a merge) or at one of its points (a junction) and
// rises; the lower piece runs straight on under the ramp and ends there, with an optional
// buried wall.
void Course::layMerge(const Step& s, bool junction) {
    const double y0 = y_;
    const double footX = x_ + s.approach;
    if (junction) addPoint(footX, y0);
    const Point foot = Point::at(footX, y0);
    addPoint(footX + s.extension, y0);
    if (s.wallDepth > 0) addPoint(x_ + s.wallShift, y0 + s.wallDepth);
    if (junction) junctionPieces_ = {pieces_.size(), pieces_.size() + 1};
    endPiece();
    startPiece(junction ? foot : Point::at(footX - s.back, y0));
    addPoint(foot);
    addPoint(footX + s.ramp, y0 - s.height);
}

// A ramp off the ground up to a plateau that ends in a lip; the ground runs on underneath.
void Course::layOverpass(const Step& s) {
    const double y0 = y_;
    const double foot = x_ + s.lead;
    const double top = foot + s.ramp;
    const double end = top + s.plateau;
    if (s.length > 2.0 * segmentLength_) addPoint((top + end) / 2.0, y0);
    addPoint(end + s.landLength, y0);
    Piece over;
    over.overpass = true;
    over.points.push_back(Point::at(foot, y0));
    over.points.push_back(Point::at(top, y0 - s.height));
    if (s.plateau > 3.5) over.points.push_back(Point::at((top + end) / 2.0, y0 - s.height - 0.05));
    over.points.push_back(Point::at(end, y0 - s.height));
    if (s.wallDepth > 0)
        over.points.push_back(Point::at(end + s.wallShift, y0 - s.height + s.wallDepth));
    pieces_.push_back(over);
}

void Course::layClimb(const Step& s) {
    const double y0 = y_;
    addPoint(x_ + s.approach, y0);
    addPoint(x_ + s.ramp, y0 - (s.height - s.kickRise));
    addPoint(x_ + s.kickLength, y0 - s.height);
    addPoint(x_ + s.plateau, y0 - s.height);
}

// sign +1: a peak up to apexY; -1: a valley down to it.
void Course::layPeak(const Step& s, double apexY, double sign) {
    addPoint(x_ + s.p1, apexY);
    addPoint(x_ + s.p2, apexY + sign * s.q2);
}

// ---------------------------------------------------------------------------------------------
// Balancing: the level's share of right-to-left and left-to-right segments is reached by
// splitting the longest gentle segments of that direction in two, collinear halves.

Course::Counts Course::countDirections(const std::vector<Piece>& pieces) {
    Counts c;
    for (const Piece& p : pieces) {
        for (size_t i = 1; i < p.points.size(); ++i) {
            const int32_t dx = p.points[i].x - p.points[i - 1].x;
            if (dx > 0) ++c.ltr;
            if (dx < 0) ++c.rtl;
            if (dx == 0) ++c.vertical;
        }
    }
    return c;
}

void Course::balance() {
    const auto& f = design_.facts;
    const Counts c = natural_;
    const int32_t vertical = design_.split.verticalSegments;
    const int32_t rtl = design_.split.rtlSegments < 0 ? c.rtl : design_.split.rtlSegments;
    const int32_t ltr = f.terrain - rtl - vertical;
    if (c.vertical != vertical) {
        throw fail(design_, std::to_string(c.vertical) + " vertical segments, not " +
                                std::to_string(vertical));
    }
    if (c.rtl > rtl || c.ltr > ltr) {
        throw fail(design_, "too many segments before balancing: " + std::to_string(c.ltr) +
                                " left-to-right (share " + std::to_string(ltr) + "), " +
                                std::to_string(c.rtl) + " right-to-left (share " +
                                std::to_string(rtl) + ")");
    }
    for (int32_t i = c.rtl; i < rtl; ++i) {
        if (!splitLongest(true)) throw fail(design_, "no right-to-left segment left to split");
    }
    for (int32_t i = c.ltr; i < ltr; ++i) {
        if (!splitLongest(false)) throw fail(design_, "no left-to-right segment left to split");
    }
}

bool Course::splitLongest(bool rightToLeft) {
    const int32_t top = Point::mm(design_.facts.groundTop);
    const int32_t bottom = Point::mm(design_.facts.groundBottom);
    std::set<Point> used;
    for (const Piece& p : pieces_) used.insert(p.points.begin(), p.points.end());
    double best = 0;
    size_t bestPiece = 0;
    size_t bestIndex = 0;
    Point bestMid;
    for (size_t pi = 0; pi < pieces_.size(); ++pi) {
        const auto& pts = pieces_[pi].points;
        for (size_t i = 1; i < pts.size(); ++i) {
            const Point a = pts[i - 1];
            const Point b = pts[i];
            const int32_t dx = b.x - a.x;
            const int32_t dy = b.y - a.y;
            if ((rightToLeft ? dx >= 0 : dx <= 0) || std::abs(dy) > std::abs(dx)) continue;
            if (a.y == top || b.y == top || a.y == bottom || b.y == bottom) continue;
            if (hasDoubled_ && a == doubledA_ && b == doubledB_) continue;
            const double length = std::hypot(dx, dy) / 1000.0;
            if (length < 1.0 || length > 30.0 || length <= best) continue;
            const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (used.count(mid) != 0) continue;
            best = length;
            bestPiece = pi;
            bestIndex = i;
            bestMid = mid;
        }
    }
    if (best == 0) return false;
    auto& pts = pieces_[bestPiece].points;
    pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(bestIndex), bestMid);
    return true;
}

// The openings are exactly the planned gaps: no other piece reaches over them.
void Course::checkOpenings() const {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const Piece& p : pieces_) {
        for (size_t i = 1; i < p.points.size(); ++i) {
            spans.push_back(std::minmax(p.points[i - 1].x, p.points[i].x));
        }
    }
    std::sort(spans.begin(), spans.end());
    std::vector<Opening> found;
    int32_t reach = spans.front().second;
    for (const auto& [lo, hi] : spans) {
        if (lo > reach) found.push_back({reach, lo});
        reach = std::max(reach, hi);
    }
    bool same = found.size() == openings_.size();
    for (size_t i = 0; same && i < found.size(); ++i) {
        same = found[i].left == openings_[i].left && found[i].right == openings_[i].right;
    }
    if (!same) {
        throw fail(design_, std::to_string(found.size()) + " openings where " +
                                std::to_string(openings_.size()) + " were laid");
    }
}

}  // namespace levelauthor
