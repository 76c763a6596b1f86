#include "tools/levelauthor/PickupPlacer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace levelauthor {

namespace {

constexpr double kPi = 3.14159265358979323846;
// With the camera at the top of the level, a pick-up higher than this shows under the head-up
// display.
constexpr double kHudClearY = 8.0;

struct Box {
    double cx, cy;
    std::array<double, 2> u, v;  // axis and across
    double w, h;
};

Box boxOf(const PickupPlacer::Pickup& p) {
    const double a = p.turnDeg * kPi / 180.0 + kPi / 2.0;
    return {
        p.x / 1000.0,     p.y / 1000.0,     {std::cos(a), std::sin(a)}, {-std::sin(a), std::cos(a)},
        p.width / 1000.0, p.height / 1000.0};
}

std::array<std::array<double, 2>, 4> corners(const Box& b) {
    std::array<std::array<double, 2>, 4> out{};
    int32_t n = 0;
    for (double su : {-1.0, 1.0}) {
        for (double sv : {-1.0, 1.0}) {
            out[static_cast<size_t>(n++)] = {b.cx + su * b.w * b.u[0] + sv * b.h * b.v[0],
                                             b.cy + su * b.w * b.u[1] + sv * b.h * b.v[1]};
        }
    }
    return out;
}

// Half extent of the box along a unit direction.
double reach(const Box& b, const std::array<double, 2>& d) {
    return b.w * std::fabs(b.u[0] * d[0] + b.u[1] * d[1]) +
           b.h * std::fabs(b.v[0] * d[0] + b.v[1] * d[1]);
}

}  // namespace

double PickupPlacer::surface(const std::vector<Course::Piece>& pieces, double x) {
    double best = std::numeric_limits<double>::quiet_NaN();
    for (const auto& piece : pieces) {
        for (size_t i = 1; i < piece.points.size(); ++i) {
            const Point a = piece.points[i - 1];
            const Point b = piece.points[i];
            const double ax = a.xm(), bx = b.xm();
            if (a.x == b.x || std::abs(b.y - a.y) * 5 > std::abs(b.x - a.x) * 6) continue;
            if (x < std::min(ax, bx) || x > std::max(ax, bx)) continue;
            const double y = a.ym() + (b.ym() - a.ym()) * (x - ax) / (bx - ax);
            if (std::isnan(best) || y < best) best = y;
        }
    }
    return best;
}

PickupPlacer::PickupPlacer(const LevelDesign& design, const Course& course, Rng& rng)
    : design_(design),
      course_(course),
      from_(22.0),
      to_(std::min(199.5, design.facts.bandLeft - design.knobs.finishLead - 2.0)) {
    const auto& f = design.facts;
    const auto& q = design.quirks;
    if (q.nos1d) {
        // Level 8's leftover sensor, at its fixed place; the pick-ups keep clear of it.
        Pickup d{"nos1d", 183790, 8575, 704, 607, 0.0, true};
        if (!fits(d)) throw std::runtime_error("level 8: no room for the nos1d record");
        pickups_.push_back(d);
    }
    const int32_t n = f.nos + f.nos1;
    std::vector<std::string> kinds(static_cast<size_t>(f.nos), "nos");
    kinds.insert(kinds.end(), static_cast<size_t>(f.nos1), "nos1");
    rng.shuffle(kinds);
    bool solidNos = q.solidNos;
    bool solidNos1 = q.solidNos1;
    for (int32_t i = 0; i < n; ++i) {
        Wish w = wish(i, n, kinds[static_cast<size_t>(i)], rng);
        if (w.p.name == "nos" && solidNos) w.p.sensor = false, solidNos = false;
        if (w.p.name == "nos1" && solidNos1) w.p.sensor = false, solidNos1 = false;
        if (!place(w)) {
            throw std::runtime_error("level " + std::to_string(f.level) + ": no room for pick-up " +
                                     std::to_string(i) + " (wanted near x " + std::to_string(w.x) +
                                     ")");
        }
        pickups_.push_back(w.p);
    }
    std::stable_sort(pickups_.begin(), pickups_.end(), [](const Pickup& a, const Pickup& b) {
        return (a.name == "nos1d") < (b.name == "nos1d") ||
               ((a.name == "nos1d") == (b.name == "nos1d") && a.x < b.x);
    });
}

// Pick-up i of n: its size and its height above the ground, and where along the course it
// goes (near its even share of the stretch between the start and the finish), unless the
// level's quirks place it by hand.
PickupPlacer::Wish PickupPlacer::wish(int32_t i, int32_t n, const std::string& kind,
                                      Rng& rng) const {
    Wish w;
    w.p.name = kind;
    double width = rng.range(0.28, 0.55);
    double height = rng.range(0.28, 0.6);
    w.x = from_ + (to_ - from_) * (i + 0.5 + rng.range(-0.3, 0.3)) / n;
    for (const auto& o : design_.quirks.pickups) {
        if (o.index != i && !(o.index == -1 && i == n - 1)) continue;
        if (!std::isnan(o.width)) width = o.width;
        if (!std::isnan(o.height)) height = o.height;
        if (!std::isnan(o.turnDeg)) w.p.turnDeg = o.turnDeg;
        if (!std::isnan(o.x)) w.x = o.x, w.fixedX = true;
        if (!std::isnan(o.above)) w.above = o.above, w.fixedAbove = true;
    }
    w.p.width = Point::mm(width);
    w.p.height = Point::mm(height);
    w.lowest = std::max(0.55, reach(boxOf(w.p), {0.0, 1.0}) + 0.15);
    if (!w.fixedAbove) {
        w.above = w.lowest + rng.range(0.0, 1.0);
        if (rng.chance(0.15)) w.extra = rng.range(1.0, 3.0);
    }
    return w;
}

// Tries the places nearest the wished-for x first; a very high pick-up goes over the deepest
// ground there is. Under the top of the level, a pick-up comes down towards the ground.
bool PickupPlacer::place(Wish& w) const {
    std::vector<double> tries;
    if (w.fixedX) {
        tries.push_back(w.x);
    } else if (w.fixedAbove && w.above > 3.0) {
        for (double cx = from_; cx <= to_; cx += 0.5) tries.push_back(cx);
        const auto& pieces = course_.pieces();
        std::stable_sort(tries.begin(), tries.end(), [&pieces](double a, double b) {
            const double ga = surface(pieces, a), gb = surface(pieces, b);
            return (std::isnan(ga) ? -1e9 : ga) > (std::isnan(gb) ? -1e9 : gb);
        });
    } else {
        for (double cx = from_; cx <= to_; cx += 0.25) tries.push_back(cx);
        std::stable_sort(tries.begin(), tries.end(), [&w](double a, double b) {
            return std::fabs(a - w.x) < std::fabs(b - w.x);
        });
    }
    for (double cx : tries) {
        const double ground = surface(course_.pieces(), cx);
        if (std::isnan(ground)) continue;
        double air = w.fixedAbove ? w.above : std::max(w.lowest, std::min(w.above, ground - 0.3));
        // Floating high only where that stays clear of the head-up display.
        if (ground - air - w.extra >= kHudClearY) air += w.extra;
        w.p.x = Point::mm(cx);
        w.p.y = Point::mm(ground - air);
        if (fits(w.p)) return true;
    }
    return false;
}

// A wall (a steep segment) within half a metre of the box.
bool PickupPlacer::nearWall(double left, double right, double top, double bottom) const {
    for (const auto& piece : course_.pieces()) {
        for (size_t i = 1; i < piece.points.size(); ++i) {
            const Point a = piece.points[i - 1];
            const Point b = piece.points[i];
            const bool steep = a.x == b.x || std::abs(b.y - a.y) * 5 > std::abs(b.x - a.x) * 6;
            if (!steep) continue;
            const double x0 = std::min(a.xm(), b.xm()), x1 = std::max(a.xm(), b.xm());
            const double y0 = std::min(a.ym(), b.ym()), y1 = std::max(a.ym(), b.ym());
            if (x1 >= left - 0.5 && x0 <= right + 0.5 && y1 >= top - 0.5 && y0 <= bottom + 0.5) {
                return true;
            }
        }
    }
    return false;
}

// Floats over ground without a gap or a wall under it, reaches into the ground plank by at most
// 0.03 m, stays inside the level's height and clear of every pick-up placed so far.
bool PickupPlacer::fits(const Pickup& p) const {
    const Box b = boxOf(p);
    const double across = reach(b, {1.0, 0.0});
    const double down = reach(b, {0.0, 1.0});
    if (nearWall(b.cx - across, b.cx + across, b.cy - down, b.cy + down)) return false;
    if (p.y < 203 || p.y > 13297) return false;
    for (const auto& c : corners(b)) {
        const double ground = surface(course_.pieces(), c[0]);
        if (std::isnan(ground) || c[1] > ground - 0.07 + 1e-9) return false;
    }
    for (double t : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        if (std::isnan(surface(course_.pieces(), b.cx + t * (across + 0.3)))) return false;
    }
    for (const Pickup& other : pickups_) {
        if (overlap(p, other)) return false;
    }
    return true;
}

// Separating-axis test of two turned boxes, with a little air between them.
bool PickupPlacer::overlap(const Pickup& a, const Pickup& b) {
    const Box ba = boxOf(a);
    const Box bb = boxOf(b);
    const std::array<double, 2> d{bb.cx - ba.cx, bb.cy - ba.cy};
    for (const auto& axis : {ba.u, ba.v, bb.u, bb.v}) {
        const double dist = std::fabs(d[0] * axis[0] + d[1] * axis[1]);
        if (dist > reach(ba, axis) + reach(bb, axis) + 0.05) return false;
    }
    return true;
}

}  // namespace levelauthor
