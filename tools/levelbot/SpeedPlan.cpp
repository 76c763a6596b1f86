#include "tools/levelbot/SpeedPlan.h"

#include <algorithm>
#include <cmath>

#include "tools/levelbot/GroundScan.h"

namespace {
constexpr double kFlightStep = 1.0 / 60;
constexpr double kLongestFlight = 4;
// Behind the point: how far back the slope the truck comes up on is measured.
constexpr double kApproach = 0.6;
// How far ahead the limit looks for points to slow down for.
constexpr double kLookAhead = 80;
}  // namespace

SpeedPlan::SpeedPlan(const GroundScan& scan, double gravity, std::vector<Hazard> hazards,
                     const std::vector<double>& lips, const Truck& truck, const Tuning& tuning,
                     const std::vector<Lesson>& lessons)
    : scan_(scan), gravity_(gravity), hazards_(std::move(hazards)), truck_(truck), tuning_(tuning) {
    left_ = scan.leftX();
    const auto n = size_t((scan.rightX() - left_) / kStep) + 1;
    bands_.resize(n);
    for (size_t i = 0; i < n; ++i) bands_[i] = band(left_ + kStep * double(i));
    for (double lip : lips) addLip(lip);
    for (const Lesson& lesson : lessons) learn(lesson);
    lessons_ = lessons;
}

// A lesson holds over the metre and a half before the take-off and a little after it.
void SpeedPlan::learn(const Lesson& lesson) {
    for (size_t i = 0; i < bands_.size(); ++i) {
        const double x = left_ + kStep * double(i);
        if (x < lesson.x - 1.5 || x > lesson.x + 0.5) continue;
        bands_[i].low = std::max(bands_[i].low, lesson.low);
        bands_[i].high = std::min(bands_[i].high, lesson.high);
    }
}

// The band at the lip's edge joins the grid point just before it.
void SpeedPlan::addLip(double x) {
    const double at = (x - left_) / kStep;
    if (at < 0 || at >= double(bands_.size())) return;
    const Band edge = band(x - 0.02);
    Band& b = bands_[size_t(at)];
    b.low = std::max(b.low, edge.low);
    b.high = std::min(b.high, edge.high);
}

SpeedPlan::Flight SpeedPlan::fly(double x, double y, double v, double angle) const {
    Flight f;
    double px = x, py = y;
    const double vx = v * std::cos(angle);
    double vy = v * std::sin(angle);
    bool overHole = false;
    // How much steeper than the approach the ground falls over the next wheelbase.
    auto farther = scan_.top(x + truck_.wheelbase);
    const double fallAway =
        farther ? std::max(0.0, std::atan2(*farther - y, truck_.wheelbase) - angle) : 1.5;
    for (double t = kFlightStep; t < kLongestFlight; t += kFlightStep) {
        vy += gravity_ * kFlightStep;
        px += vx * kFlightStep;
        py += vy * kFlightStep;
        for (const Hazard& h : hazards_) {
            if (std::hypot(px - h.x, py - h.y) < h.radius + tuning_.hazardClearance)
                f.hitsHazard = true;
        }
        auto ground = scan_.top(px);
        if (!ground) {
            // Over an opening: a wheel sinking deeper than itself into it is lost.
            overHole = true;
            if (px >= scan_.rightX() || py > y + truck_.wheelRadius) return f;
            continue;
        }
        if (py < *ground) continue;
        // Out of an opening below the far edge: the wheel hits its face.
        if (overHole && py > *ground + truck_.wheelRadius) return f;
        auto ahead = scan_.top(px + 0.3);
        const double slope = ahead ? std::atan2(*ahead - *ground, 0.3) : 0.0;
        f.lands = true;
        f.time = t;
        f.impact = std::fabs(-vx * std::sin(slope) + vy * std::cos(slope));
        // The front falls while the back wheel is still on the ground: the truck leaves the
        // ground turning nose down, the more the slower it crosses, but no faster than the
        // ground falls away under it. The tilt keys take a little of that back in the air.
        const double onLip = std::min(t, truck_.wheelbase / std::max(v, 0.1));
        const double spin = std::min(truck_.tipAccel * onLip, fallAway * v / truck_.wheelbase);
        const double turn = spin * onLip / 2 + spin * (t - onLip);
        const double air = t - onLip;
        const double help = truck_.tiltAccel * air * air / 2;
        const double landing = angle + std::max(0.0, turn - help);
        f.mismatch = landing - slope;
        f.spin = std::max(0.0, spin - truck_.tiltAccel * air);
        return f;
    }
    return f;
}

double SpeedPlan::badness(const Flight& f, double crawlTime) const {
    if (!f.lands) return 100;
    double bad = f.hitsHazard ? 50 : 0;
    if (f.time <= tuning_.shortHop) return bad;
    bad += std::max(0.0, f.time - std::max(tuning_.longAir, crawlTime + tuning_.extraAir));
    bad += std::max(0.0, f.impact - tuning_.hardLanding) / 4;
    bad += std::max(0.0, f.mismatch + tuning_.spinWeight * f.spin - tuning_.noseDown);
    bad += std::max(0.0, -tuning_.noseUp - f.mismatch);
    return bad;
}

// The speeds at x that land well: from the lowest good one up to the first bad one after it.
// Where no speed lands well, the least bad one give or take a little; where every speed is a
// short hop, any speed goes.
SpeedPlan::Band SpeedPlan::band(double x) const {
    const Band any{0, tuning_.fastest};
    const auto from = launchAt(x);
    if (!from) return any;
    const double top = std::min(tuning_.fastest, truck_.top);
    const Flight crawl = fly(x, from->y, tuning_.slowest, from->angle);
    const double crawlTime = crawl.lands ? crawl.time : 0;
    auto bad = [&](double v) {
        return std::max(badness(fly(x, from->y, v, from->angle), crawlTime),
                        badness(fly(x, from->y, v + tuning_.margin, from->angle), crawlTime));
    };
    Band b{-1, -1};
    double leastBad = 1e9, leastAt = tuning_.slowest;
    for (double v = tuning_.slowest; v <= top + 0.5; v += 0.5) {
        const double score = bad(v);
        if (score < leastBad) {
            leastBad = score;
            leastAt = v;
        }
        const bool ok = score == 0;
        if (ok && b.low < 0) b.low = v;
        if (ok) b.high = v;
        if (!ok && b.low >= 0) break;
    }
    if (b.low < 0) b = {leastAt - 1, leastAt + 1};
    if (b.low <= tuning_.slowest) b.low = 0;
    if (b.high >= top) b.high = tuning_.fastest;
    return b;
}

double SpeedPlan::limit(double x) const {
    double best = tuning_.fastest;
    const auto from = size_t(std::max(0.0, (x - left_) / kStep));
    for (size_t i = from; i < bands_.size(); ++i) {
        const double d = left_ + kStep * double(i) - x;
        if (d > kLookAhead) break;
        const double high = bands_[i].high;
        const double reach = std::sqrt(high * high + 2 * tuning_.slowing * std::max(0.0, d));
        best = std::min(best, reach);
    }
    return best;
}

double SpeedPlan::minimum(double x) const {
    double need = 0;
    const auto from = size_t(std::max(0.0, (x - left_) / kStep));
    for (size_t i = from; i < bands_.size(); ++i) {
        const double d = left_ + kStep * double(i) - x;
        if (d > tuning_.runUp) break;
        const double low = bands_[i].low;
        need = std::max(need, std::sqrt(std::max(0.0, low * low - 2 * tuning_.gaining * d)));
    }
    return need;
}

std::pair<double, double> SpeedPlan::bandAt(double x) const {
    const double at = (x - left_) / kStep;
    if (at < 0 || at >= double(bands_.size())) return {0, tuning_.fastest};
    const Band& b = bands_[size_t(at)];
    return {b.low, b.high};
}

double SpeedPlan::target(double x) const {
    double speed = std::max(limit(x), minimum(x));
    for (const Lesson& l : lessons_) {
        if (l.x < x - 0.5 || l.high >= tuning_.fastest) continue;
        const double d = std::max(0.0, l.x - x);
        speed = std::min(speed, std::sqrt(l.high * l.high + 2 * tuning_.slowing * d));
    }
    return speed;
}

std::optional<SpeedPlan::Launch> SpeedPlan::launchAt(double x) const {
    auto here = scan_.top(x);
    auto before = scan_.top(x - kApproach);
    if (!here || !before) return std::nullopt;
    return Launch{*here, std::atan2(*here - *before, kApproach)};
}

SpeedPlan::Flight SpeedPlan::flyFrom(double x, double v) const {
    const auto from = launchAt(x);
    return from ? fly(x, from->y, v, from->angle) : Flight{};
}
