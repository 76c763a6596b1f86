#include "tools/levelart/Placements.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include "tools/levelart/CameraReach.h"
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

// Mid-course on plain ground; where it can, low enough that the whole flag is in view. On a
// course with no plain stretch that wide, a shorter or steeper one will do: the flag is only
// touched, never driven against.
void Placements::placeCheckpoint() {
    const double mid = (courseStart() + courseEnd()) / 2;
    const double height = kCheckpointHeight / kUnits;
    struct Ground {
        double half, rise, pickups;
    };
    std::optional<double> x;
    for (Ground g : {Ground{1.2, 0.6, 3}, Ground{0.6, 1.2, 1.5}}) {
        for (double lowest : {height + 0.2, -100.0}) {
            x = search(mid, courseStart(), courseEnd(), 12, [&](double at) {
                return spots_.flat(at, g.half, g.rise) && spots_.clearOfBreaks(at) > 4 &&
                       spots_.clearOfPickups(at) > g.pickups && spots_.topAt(at) >= lowest;
            });
            if (x) break;
        }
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
// well below it, or going for it would be a trap. A blade hangs high over the ground around too
// where it shows so on the way in (from where it comes onto the screen until the truck reaches
// it, below the view's top edge and above its bottom); else only as low as it must to show.
void Placements::placeBlades() {
    const int32_t count = level_ < 4 ? 1 : level_ < 11 ? 2 : 3;
    const double r = kBladeWidth / 2 / kUnits;
    const double from = courseStart() + 10;
    const double to = courseEnd();
    const double gravity = level_ == 8 ? 8.0 : 9.8;  // level 8 is the light one
    const FlightEnvelope flights(spots_, terrain_.leftX(), terrain_.rightX(), kCarefulSpeed,
                                 gravity);
    // The lowest the blade's middle may hang, and the height it keeps where it shows there.
    auto lowest = [&](double at) {
        double bottom = spots_.highestTop(at - 3, at + 3) - kBladeClear;
        const double flown = flights.highestOver(at - r - kTruckReach, at + r + kTruckReach);
        if (!std::isnan(flown)) bottom = std::min(bottom, flown - kTruckHeight - kFlightMargin);
        return bottom - r;
    };
    auto high = [&](double at) {
        return std::min(lowest(at), spots_.highestTop(at - 8, at + 8) - kBladeClearWide - r);
    };
    auto pickupsBelow = [&](double at, double bottom) {
        for (const LevelRecord& p : terrain_.pickups()) {
            if (std::fabs(p.x - at) < kBladePickupReach && p.y - bottom < kBladeOverPickup) {
                return false;
            }
        }
        return true;
    };
    // The sights, the most a player sees first: from where the blade comes onto the widest
    // screen, below the head-up display; below the top edge; from where it comes onto the
    // narrowest; with its middle in view; last, unseen.
    const Sight sights[] = {{CameraReach::kWidestAspect, kBladeUnderHud},
                            {CameraReach::kWidestAspect, kBladeUnderTop},
                            {CameraReach::kDesignAspect, kBladeUnderTop},
                            {CameraReach::kDesignAspect, kBladeHalfShown - r},
                            {0, 0}};
    const CameraReach camera(spots_);
    // The blade's middle at `at` for a sight (NaN where it cannot hang there so).
    auto hang = [&](double at, const Sight& sight) {
        const double nan = std::nan("");
        if (spots_.clearOfBreaks(at) < 5) return nan;
        for (double s = at - 3; s <= at + 3; s += 0.5) {
            if (!spots_.flat(s, 0, 0)) return nan;
        }
        const double usual = high(at);
        double c = usual;
        if (sight.aspect > 0) {
            const double reached = at - r - kTruckReach;
            const auto w = camera.window(at - CameraReach::lookAhead(sight.aspect), reached);
            c = std::max(c, w.top + sight.underTop + r);
            const double low = c > usual ? lowest(at) - kBladeShownRoom : lowest(at);
            if (c > low || c + r > w.bottom - kBladeOverBottom) return nan;
        }
        return !std::isnan(c) && c - r >= 0.4 && pickupsBelow(at, c + r) ? c : nan;
    };
    auto hangs = [&](const Sight& sight) {
        return [&](double at) { return !std::isnan(hang(at, sight)); };
    };
    const Sight& unseen = sights[std::size(sights) - 1];
    for (int32_t i = 0; i < count; ++i) {
        const double target = from + (to - from) * (count == 1 ? 0.55 : (i + 0.6) / (count + 0.2));
        const std::optional<double> place = search(target, from, to, 30, hangs(unseen));
        if (!place) {
            std::cerr << "levelart: level " << level_ << ": no safe place for saw blade " << i
                      << "\n";
            continue;
        }
        // The place nearest the target if the blade shows there in any sight (as high as that
        // sight lets it hang); else the spot where it shows best within reach of the target, or
        // else a nudge from that place; else that place all the same, unseen.
        std::optional<double> x;
        const Sight* used = &unseen;
        for (size_t k = std::size(sights) - 1; !x && k-- > 0;) {
            used = &sights[k];
            if (!std::isnan(hang(*place, *used))) x = place;
        }
        for (auto [around, roam] :
             {std::pair{target, kBladeRoam}, std::pair{*place, kBladeNudge}}) {
            for (const Sight* sight = sights; !x && sight != &unseen; ++sight) {
                used = sight;
                x = search(around, std::max(from, around - roam), std::min(to, around + roam), 30,
                           hangs(*sight));
            }
        }
        if (!x) x = place, used = &unseen;
        all_.push_back({"circular", "Circ1", *x, hang(*x, *used), 2 * r, 2 * r});
    }
}

}  // namespace levelart
