#include "tools/levelart/Placements.h"

#include <cmath>
#include <iostream>

#include "tools/levelart/FlightEnvelope.h"

namespace levelart {

namespace {

constexpr double kCheckpointWidth = 30;  // units, the checkPoint symbol's size
constexpr double kCheckpointHeight = 120;
constexpr double kUnits = 30;
constexpr double kPropLift = 0.03;  // metres of air under a prop when the level starts

}  // namespace

Placements::Placements(int32_t level, const Terrain& terrain, const SpotFinder& spots,
                       const Theme& theme)
    : level_(level), terrain_(terrain), spots_(spots), theme_(theme) {
    // The pickiest first: blades need low open ground far from pick-ups and lips.
    placeStart();
    if (level_ >= 7) placeBlades();
    if (level_ >= 3) placeCheckpoint();
    if (level_ >= 3) placeProps();
}

std::vector<double> Placements::xs() const {
    std::vector<double> out;
    for (const Placeholder& p : all_) out.push_back(p.x);
    return out;
}

double Placements::courseStart() const { return terrain_.leftWall().maxX() + 15; }

double Placements::courseEnd() const {
    const double band = terrain_.finish() ? terrain_.finish()->x - terrain_.finish()->height
                                          : terrain_.rightWall().minX();
    return band - 12;
}

template <class Ok>
std::optional<double> Placements::search(double target, double lo, double hi, double spacing,
                                         Ok ok) const {
    for (double d = 0; d <= hi - lo; d += 0.5) {
        for (double x : {target + d, target - d}) {
            if (x < lo || x > hi) continue;
            bool apart = true;
            for (const Placeholder& p : all_) apart = apart && std::fabs(p.x - x) >= spacing;
            if (apart && ok(x)) return x;
        }
    }
    return std::nullopt;
}

// Near the left end, on flat ground, a metre over the top face: the truck drops a hand's width
// onto its wheels.
void Placements::placeStart() {
    const double lo = terrain_.leftWall().maxX() + 2.4;
    auto x = search(lo - 2.4 + kStartX, lo, lo + 8, 0,
                    [&](double at) { return spots_.flat(at, 1.8, 0.3); });
    if (!x) {
        std::cerr << "levelart: level " << level_ << ": no flat start; starting at " << kStartX
                  << " m anyway\n";
        x = kStartX;
    }
    all_.push_back({"carPosition1", "", *x, spots_.topAt(*x) - kStartAbove, 0.4, 0.4});
}

// Mid-course on plain ground; where it can, low enough that the whole flag is in view.
void Placements::placeCheckpoint() {
    const double mid = (courseStart() + courseEnd()) / 2;
    const double height = kCheckpointHeight / kUnits;
    std::optional<double> x;
    for (double lowest : {height + 0.2, -100.0}) {
        x = search(mid, courseStart(), courseEnd(), 12, [&](double at) {
            return spots_.flat(at, 1.2, 0.6) && spots_.clearOfBreaks(at) > 4 &&
                   spots_.clearOfPickups(at) > 3 && spots_.topAt(at) >= lowest;
        });
        if (x) break;
    }
    if (!x) {
        std::cerr << "levelart: level " << level_ << ": no room for a checkpoint\n";
        return;
    }
    const double half = kCheckpointWidth / kUnits / 2;
    const double top = spots_.highestTop(*x - half, *x + half);
    all_.push_back(
        {"checkPointPoz", "checkPoint", *x, top - height / 2 - kPropLift, 2 * half, height});
}

// Light props on plain ground clear of the pick-ups and of anything that makes a truck jump, so
// they are something to shove, not a wall. Boxes may stand on a gentle slope (they tip onto it);
// balls want level ground or they roll off at once. Each starts just clear of the ground.
void Placements::placeProps() {
    const int32_t count = level_ < 9 ? 2 : 3;
    const double from = courseStart();
    const double to = courseEnd();
    for (int32_t i = 0; i < count; ++i) {
        const Theme::Prop& prop = theme_.props[static_cast<size_t>(i) % theme_.props.size()];
        const double w = prop.width / kUnits;
        const double h = prop.height / kUnits;
        const double target = from + (to - from) * (i + 0.7) / (count + 0.4);
        std::optional<double> x;
        for (double lowest : {h + 0.3, -100.0}) {  // in view at the level's top edge if it can
            x = search(target, from, to, 10, [&](double at) {
                return spots_.flat(at, 1.2, prop.shape == 'C' ? 0.12 : 0.4) &&
                       spots_.clearOfBreaks(at) > 3 && spots_.clearOfPickups(at) > 3 &&
                       spots_.topAt(at) >= lowest;
            });
            if (x) break;
        }
        if (!x) {
            std::cerr << "levelart: level " << level_ << ": no ground for prop " << i << "\n";
            continue;
        }
        const double rest = spots_.highestTop(*x - w / 2, *x + w / 2);
        std::string name = std::string("poz") + prop.shape + prop.density + prop.symbol;
        all_.push_back({name, prop.symbol, *x, rest - h / 2 - kPropLift, w, h});
    }
}

// Saw blades hang high over low plain ground, away from lips and openings: a truck driven along
// the ground passes under with room to spare, and so does one that flies off any crest before
// it at a careful speed; only a faster jump reaches a blade. A pick-up near a blade must float
// well below it, or going for it would be a trap.
void Placements::placeBlades() {
    const int32_t count = level_ < 4 ? 1 : level_ < 11 ? 2 : 3;
    const double r = kBladeWidth / 2 / kUnits;
    const double from = courseStart() + 10;
    const double to = courseEnd();
    const double gravity = level_ == 8 ? 8.0 : 9.8;  // level 8 is the light one
    const FlightEnvelope flights(spots_, terrain_.leftX(), terrain_.rightX(), kCarefulSpeed,
                                 gravity);
    auto centre = [&](double at) {
        const double near = spots_.highestTop(at - 3, at + 3);
        const double wide = spots_.highestTop(at - 8, at + 8);
        double bottom = std::min(near - kBladeClear, wide - kBladeClearWide);
        const double flown = flights.highestOver(at - r - kTruckReach, at + r + kTruckReach);
        if (!std::isnan(flown)) bottom = std::min(bottom, flown - kTruckHeight - kFlightMargin);
        return bottom - r;
    };
    auto pickupsBelow = [&](double at, double bottom) {
        for (const LevelRecord& p : terrain_.pickups()) {
            if (std::fabs(p.x - at) < kBladePickupReach && p.y - bottom < kBladeOverPickup) {
                return false;
            }
        }
        return true;
    };
    for (int32_t i = 0; i < count; ++i) {
        const double target = from + (to - from) * (count == 1 ? 0.55 : (i + 0.6) / (count + 0.2));
        auto x = search(target, from, to, 30, [&](double at) {
            if (spots_.clearOfBreaks(at) < 5) return false;
            for (double s = at - 3; s <= at + 3; s += 0.5) {
                if (!spots_.flat(s, 0, 0)) return false;
            }
            const double c = centre(at);
            return !std::isnan(c) && c - r >= 0.4 && pickupsBelow(at, c + r);
        });
        if (!x) {
            std::cerr << "levelart: level " << level_ << ": no safe place for saw blade " << i
                      << "\n";
            continue;
        }
        all_.push_back({"circular", "Circ1", *x, centre(*x), 2 * r, 2 * r});
    }
}

}  // namespace levelart
