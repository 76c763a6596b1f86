/*
 * Builds the JSON child list of signs, scenery and saw chains drawn behind the ground. Positions
 * are worked out in metres and turned into drawing units as each child is written. A list of taken
 * x values, seeded from the placeholders and the finish, passes through the signs and then the
 * scenery; each adds what it places, so the order decides who gets a contested spot.
 */
#include "tools/levelart/Scenery.h"

#include <algorithm>
#include <cmath>

#include "tools/levelart/Rng.h"

namespace levelart {

namespace {

constexpr double kSink = 3;        // units: scenery stands a little into the ground
constexpr double kSignLead = 6.5;  // metres before a lip or opening
constexpr int32_t kMostWarnings = 3;
constexpr double kWideOpening = 0.8;
constexpr double kSignScale = 1.7;
constexpr double kSawSignLead = 10;  // metres before a blade
constexpr double kFoot = 0.3;        // half the width of a trunk's foot, metres

double round2(double v) { return std::round(v * 100) / 100; }

}  // namespace

Scenery::Scenery(int32_t level, const Terrain& terrain, const TerrainLayers& layers,
                 const SpotFinder& spots, const Theme& theme, const Placements& placements)
    : level_(level),
      terrain_(terrain),
      layers_(layers),
      spots_(spots),
      theme_(theme),
      placements_(placements) {}

Json Scenery::instance(const std::string& symbol, double x, double y, double scale) const {
    Json child;
    child["symbol"] = symbol;
    child["x"] = round2(x * GroundArt::kScale);
    // y grows downwards, so adding kSink lowers the foot into the ground, which is drawn later and
    // covers it.
    child["y"] = round2(y * GroundArt::kScale + kSink);
    if (std::fabs(scale - 1) > 1e-3) child["scale"] = round2(scale);
    return child;
}

// Compares centres only, so callers put their own half width into `half`. A distance of exactly
// `half` counts as free.
bool Scenery::free(double x, double half, const std::vector<double>& taken) const {
    for (double t : taken) {
        if (std::fabs(t - x) < half) return false;
    }
    return true;
}

Json Scenery::behindGround() const {
    Json out = Json::array();
    std::vector<double> taken = placements_.xs();
    if (terrain_.finish()) {
        const LevelRecord& f = *terrain_.finish();
        // Blocks the finish with one point per metre, close enough that no sign or tree fits
        // between them: x 100 and height 2 block 95 to 105.
        for (double x = f.x - f.height - 3; x <= f.x + f.height + 3; x += 1) taken.push_back(x);
    }
    addSigns(out, taken);
    addScenery(out, taken);
    addChains(out);
    return out;
}

void Scenery::addSigns(Json& out, std::vector<double>& taken) const {
    const double start = terrain_.leftWall().maxX() + 9.5;
    for (double x = start; x < start + 4; x += 0.25) {
        if (spots_.flat(x, 0.3, 0.3) && free(x, 1.5, taken) && spots_.clearOfPickups(x) > 1.5) {
            out.push_back(instance("scenerySignArrow", x, spots_.topAt(x), kSignScale));
            taken.push_back(x);
            break;
        }
    }
    std::vector<double> hazards = spots_.drops(1.5);
    for (auto [x0, x1] : layers_.openings()) {
        // Only the near edge matters, since the sign stands before it.
        if (x1 - x0 >= kWideOpening) hazards.push_back(x0);
    }
    // The 30 m spacing test below needs the hazards from left to right, and lips and openings were
    // gathered separately.
    std::sort(hazards.begin(), hazards.end());
    int32_t warned = 0;
    double last = -100;
    for (double h : hazards) {
        if (warned == kMostWarnings || h - last < 30) continue;
        // Tries 6.5 m before the hazard, then backs off to just short of 9.5 m. A hazard without a
        // fitting spot leaves `last` and `warned` alone, so a close neighbour may still get the
        // sign.
        for (double x = h - kSignLead; x > h - kSignLead - 3; x -= 0.25) {
            if (spots_.flat(x, 0.3, 0.3) && free(x, 2, taken) && spots_.clearOfPickups(x) > 1.5) {
                out.push_back(instance("scenerySignWarn", x, spots_.topAt(x), kSignScale));
                taken.push_back(x);
                ++warned;
                last = h;
                break;
            }
        }
    }
}

void Scenery::addScenery(Json& out, std::vector<double>& taken) const {
    Rng rng(static_cast<uint64_t>(level_) * 101 + 5);
    const double end = terrain_.rightWall().minX() - 3;
    for (double x = terrain_.leftWall().maxX() + 9; x < end; x += rng.range(6, 13)) {
        // Needs a theme with at least one scenery entry, as below() gives index 0 even for an
        // empty list.
        const Theme::Scenery& s = theme_.scenery[static_cast<size_t>(
            rng.below(static_cast<int32_t>(theme_.scenery.size())))];
        const double scale = rng.range(s.smallest, s.largest);
        const double half = s.width * scale / 2 / GroundArt::kScale;
        if (!spots_.flat(x, kFoot, 0.3) || !free(x, half + 1.0, taken) ||
            spots_.clearOfPickups(x) < half + 1.0) {
            continue;
        }
        // On a slope it stands on the lower side; the ground in front hides the rest of its foot.
        double foot = spots_.topAt(x);
        // The largest y under the foot is the lowest ground: with 8.0 at the middle and 8.1 at one
        // side, it stands at 8.1.
        for (double at = x - kFoot; at <= x + kFoot; at += 0.05)
            foot = std::max(foot, spots_.topAt(at));
        out.push_back(instance(s.symbol, x, foot, scale));
        taken.push_back(x);
    }
}

// Each blade hangs from a chain out of sight above, and a sign on the ground before it says a
// saw hangs ahead: from the road the blade itself is above the view.
void Scenery::addChains(Json& out) const {
    for (const auto& p : placements_.all()) {
        if (p.name != "circular") continue;
        for (double x = p.x - kSawSignLead; x > p.x - kSawSignLead - 6; x -= 0.25) {
            if (spots_.flat(x, 0.3, 0.3) && spots_.clearOfPickups(x) > 1.5) {
                out.push_back(instance("scenerySignSaw", x, spots_.topAt(x), kSignScale));
                break;
            }
        }
        // Built without instance() so that the chain keeps the blade's exact centre, with no sink.
        // It is added even when no spot for the sign was found.
        Json chain;
        chain["symbol"] = "sawChain";
        chain["x"] = round2(p.x * GroundArt::kScale);
        chain["y"] = round2(p.y * GroundArt::kScale);
        out.push_back(chain);
    }
}

}  // namespace levelart
