#include "tools/levelart/Scenery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "tools/levelart/Rng.h"

namespace levelart {

namespace {

constexpr double kSink = 3;        // units: scenery stands a little into the ground
constexpr double kSignLead = 6.5;  // metres before a lip or opening
constexpr int32_t kMostWarnings = 3;
constexpr double kWideOpening = 0.8;
constexpr double kSignScale = 1.7;
// The warning signs stand low by the road, the top of the face about 1.5 m over the ground, so
// they stay under the head-up display when the road ahead rises or falls away.
constexpr double kWarningScale = 1.25;
constexpr double kSawSignLead = 10;  // metres before a blade
constexpr double kFoot = 0.3;        // half the width of a trunk's foot, metres
// The road a truck drives while a sign is on the screen: from this far before it to this far
// past it. Where that road lies more than kSignRise lower than the sign's foot, the sign stands
// up where the head-up display covers the screen's top.
constexpr double kSignSeenBefore = 8;
constexpr double kSignSeenAfter = 4.5;
constexpr double kSignRise = 1.2;
constexpr double kSignShift = 5;
// On the widest screens the camera never looks above the level's top 2.7 m, and the head-up
// display covers the 1.2 m under that: a sign's face stays below.
constexpr double kSignHighest = 3.9;
constexpr double kSignHeight = 1.5;  // a warning sign's face top over its foot, metres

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
        if (x1 - x0 >= kWideOpening) hazards.push_back(x0);
    }
    std::sort(hazards.begin(), hazards.end());
    int32_t warned = 0;
    double last = -100;
    for (double h : hazards) {
        if (warned == kMostWarnings || h - last < 30) continue;
        const auto x = signSpot(h - kSignLead, h - kSignLead - 3, [&](double at) {
            return spots_.flat(at, 0.3, 0.3) && free(at, 2, taken) &&
                   spots_.clearOfPickups(at) > 1.5;
        });
        if (!x) continue;
        out.push_back(instance("scenerySignWarn", *x, spots_.topAt(*x), kWarningScale));
        taken.push_back(*x);
        ++warned;
        last = h;
    }
}

// The first x from `from` back to `to` (a quarter metre at a time) that `ok` takes and where
// the sign stays under the head-up display; else one up to kSignShift further either way that
// stays under it; else the first that `ok` takes.
std::optional<double> Scenery::signSpot(double from, double to,
                                        const std::function<bool(double)>& ok) const {
    for (double shift : {0.0, kSignShift}) {
        for (double x = from + shift; x > to - shift; x -= 0.25) {
            if (ok(x) && belowHud(x)) return x;
        }
    }
    for (double x = from; x > to; x -= 0.25) {
        if (ok(x)) return x;
    }
    return std::nullopt;
}

bool Scenery::belowHud(double x) const {
    const double foot = spots_.topAt(x);
    if (foot - kSignHeight < kSignHighest) return false;
    for (double at = x - kSignSeenBefore; at <= x + kSignSeenAfter; at += 0.25) {
        const double road = spots_.topAt(at);
        if (!std::isnan(road) && road - foot > kSignRise) return false;
    }
    return true;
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
        const auto x = signSpot(p.x - kSawSignLead, p.x - kSawSignLead - 6, [&](double at) {
            return spots_.flat(at, 0.3, 0.3) && spots_.clearOfPickups(at) > 1.5;
        });
        if (x) out.push_back(instance("scenerySignSaw", *x, spots_.topAt(*x), kWarningScale));
        Json chain;
        chain["symbol"] = "sawChain";
        chain["x"] = round2(p.x * GroundArt::kScale);
        chain["y"] = round2(p.y * GroundArt::kScale);
        out.push_back(chain);
    }
}

}  // namespace levelart
