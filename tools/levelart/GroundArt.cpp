/*
 * Turns the terrain's strips into JSON shape items, each holding one path and how to paint it.
 * ground() sets the paint order, back to front: later items cover earlier ones, so the outline
 * comes last. Each painter walks the strips or walls itself and gathers its shapes in shared
 * paths, which keeps the item count small however long the level is. Pebbles and tufts each seed
 * their own generator from seed_, so a change to one leaves the other's layout alone. Terrain,
 * layers and theme are held by reference and must outlive the object.
 */
#include "tools/levelart/GroundArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "tools/levelart/EdgeChainer.h"
#include "tools/levelart/Rng.h"

namespace levelart {

namespace {

using Strip = TerrainLayers::Strip;
using Span = TerrainLayers::Span;

constexpr double kLipBand = 0.23;     // the bright surface band, metres
constexpr double kLipShade = 0.1;     // the darker line under it
constexpr double kUnderShade = 0.08;  // the shaded underside of a shelf
// Darker layers in the earth that follow the surface, metres under it.
constexpr std::array<std::pair<double, double>, 2> kStrata{{{1.2, 1.55}, {2.7, 2.9}}};
constexpr double kOutline = 2.2;    // units
constexpr double kPillarReach = 8;  // how far the end pillars reach outwards, metres
constexpr double kWallHalf = 0.12;  // a hanging wall is drawn this thick either side

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The fill is passed as Json because it may be a plain colour string, a colour with alpha, or a
// gradient from linearFill().
Json shapeItem(const PathBuilder& path, const Json& fill) {
    Json item;
    item["path"] = path.str();
    item["fill"] = fill;
    return item;
}

Json strokeItem(const PathBuilder& path, double width, const std::string& color) {
    Json item;
    item["path"] = path.str();
    item["stroke"] = Json::array({width, color});
    return item;
}

// A band below a span's surface, from `from` to `to` metres under it, kept inside the span.
std::vector<Vec> bandUnder(const Strip& s, const Span& sp, double from, double to) {
    // Depth stops at the span's bottom, so thin ground gets a thinner band or a flat one. For a
    // span from 5.0 to 5.2, the lip (0 to 0.23) ends at 5.2, and the shade (0.23 to 0.33) has both
    // edges at 5.2 and covers nothing.
    auto at = [&](double top, double bot, double d) { return std::min(top + d, bot); };
    return {GroundArt::toUnits({s.x0, at(sp.top0, sp.bot0, from)}),
            GroundArt::toUnits({s.x1, at(sp.top1, sp.bot1, from)}),
            GroundArt::toUnits({s.x1, at(sp.top1, sp.bot1, to)}),
            GroundArt::toUnits({s.x0, at(sp.top0, sp.bot0, to)})};
}

// The solid stretches of y at a strip's left or right edge.
std::vector<std::pair<double, double>> solidAtEdge(const Strip& s, bool right) {
    std::vector<std::pair<double, double>> out;
    for (const Span& sp : s.spans) {
        out.emplace_back(right ? sp.top1 : sp.top0, right ? sp.bot1 : sp.bot0);
    }
    return out;
}

// Strictly between the ends, so a height exactly on a surface counts as outside. boundaryEdges()
// asks about midpoints of gaps, which keeps it off the ends.
bool inside(const std::vector<std::pair<double, double>>& spans, double y) {
    for (auto [a, b] : spans) {
        if (y > a && y < b) return true;
    }
    return false;
}

}  // namespace

GroundArt::GroundArt(const Terrain& terrain, const TerrainLayers& layers, const Theme& theme,
                     uint64_t seed)
    : terrain_(terrain), layers_(layers), theme_(theme), seed_(seed) {}

// A vertical gradient between two heights given in metres, c0 at y0 and c1 at y1. The heights
// belong to the level and not to a shape, so separate polygons in one path shade alike at the same
// height.
Json GroundArt::linearFill(double y0, double y1, const std::string& c0,
                           const std::string& c1) const {
    auto units = [](double y) { return std::round(y * kScale * 100) / 100; };
    Json f;
    f["linear"] = Json::array({0, units(y0), 0, units(y1)});
    f["stops"] = Json::array({Json::array({0, c0}), Json::array({1, c1})});
    return f;
}

Json GroundArt::behind() const {
    Json items = Json::array();
    PathBuilder path;
    for (auto [x0, x1] : layers_.openings()) {
        // Sampled a millimetre outside the opening, where there should still be ground. NaN means
        // no surface on that side and counts as 0.
        const double yl = layers_.surfaceAt(x0 - 1e-3);
        const double yr = layers_.surfaceAt(x1 + 1e-3);
        // As y grows downwards, max picks the lower of the two lips, and 0.15 m more starts the
        // dark panel beneath it. Lips at 6.0 and 6.4 give 6.55, so the panel never shows above
        // either side.
        double top = std::max(std::isnan(yl) ? 0 : yl, std::isnan(yr) ? 0 : yr) + 0.15;
        // The panel is 0.05 m wider than the opening on each side and is drawn before the ground,
        // which hides the overlap and leaves no gap at the seam.
        const Vec a = toUnits({x0 - 0.05, top});
        const Vec b = toUnits({x1 + 0.05, layers_.floorY()});
        path.polygon({a, {b.x, a.y}, b, {a.x, b.y}});
    }
    if (!path.empty()) {
        const double top = terrain_.highestY();
        items.push_back(shapeItem(path, linearFill(top, top + 6, theme_.rockDeep, theme_.chasm)));
    }
    return items;
}

Json GroundArt::ground() const {
    Json items = Json::array();
    for (auto& item : hangingWalls()) items.push_back(item);
    items.push_back(pillars());
    items.push_back(fill());
    for (auto& item : pebbles()) items.push_back(item);
    for (auto& item : bands()) items.push_back(item);
    for (auto& item : tufts()) items.push_back(item);
    items.push_back(outline());
    return items;
}

Json GroundArt::fill() const {
    PathBuilder path;
    for (const Strip& s : layers_.strips()) {
        for (const Span& sp : s.spans) {
            // Corners run top left, top right, bottom right, bottom left. All spans go into one
            // path, so a single gradient crosses the strip boundaries without a visible step.
            path.polygon({toUnits({s.x0, sp.top0}), toUnits({s.x1, sp.top1}),
                          toUnits({s.x1, sp.bot1}), toUnits({s.x0, sp.bot0})});
        }
    }
    const double top = terrain_.highestY();
    return shapeItem(path, linearFill(top, top + 11, theme_.earthTop, theme_.earthDeep));
}

Json GroundArt::pillars() const {
    const double floor = layers_.floorY();
    const Segment& lw = terrain_.leftWall();
    const Segment& rw = terrain_.rightWall();
    const double outL = lw.minX() - kPillarReach;
    const double outR = rw.maxX() + kPillarReach;
    PathBuilder path;
    // Each pillar follows its wall's slanted line on the inner side, then drops straight from the
    // wall's bottom to the floor. The outer side lies kPillarReach beyond the wall's outermost x.
    path.polygon({toUnits({outL, lw.top().y}), toUnits(lw.top()), toUnits(lw.bottom()),
                  toUnits({lw.bottom().x, floor}), toUnits({outL, floor})});
    path.polygon({toUnits(rw.top()), toUnits({outR, rw.top().y}), toUnits({outR, floor}),
                  toUnits({rw.bottom().x, floor}), toUnits(rw.bottom())});
    const double top = std::min(lw.top().y, rw.top().y);
    return shapeItem(path, linearFill(top, terrain_.lowestY(), theme_.rock, theme_.rockDeep));
}

Json GroundArt::bands() const {
    PathBuilder lip, shade, under, strata;
    for (const Strip& s : layers_.strips()) {
        for (const Span& sp : s.spans) {
            lip.polygon(bandUnder(s, sp, 0, kLipBand));
            shade.polygon(bandUnder(s, sp, kLipBand, kLipBand + kLipShade));
            // The strata belong to deep earth; spans that end in air above the floor go without
            // them.
            if (sp.toFloor) {
                for (auto [from, to] : kStrata) strata.polygon(bandUnder(s, sp, from, to));
            }
            if (sp.shelf) {
                // A stand-alone span for the lowest 8 cm of the shelf lets bandUnder() draw the
                // underside too. That function reads only the four heights, so the two flags have
                // no effect here.
                const Span up{
                    sp.bot0 - kUnderShade, sp.bot1 - kUnderShade, sp.bot0, sp.bot1, false, true};
                under.polygon(bandUnder(s, up, 0, kUnderShade));
            }
        }
    }
    Json items = Json::array();
    Json layer;
    layer["color"] = theme_.earthDeep;
    layer["alpha"] = 0.22;
    items.push_back(shapeItem(strata, layer));
    items.push_back(shapeItem(lip, theme_.lip));
    items.push_back(shapeItem(shade, theme_.lipDark));
    if (!under.empty()) items.push_back(shapeItem(under, theme_.shelfUnder));
    return items;
}

// Finds the vertical outline pieces where two neighbouring strips meet; r must start at the x
// where l ends. All span ends from both sides are sorted, and each gap between them is tested at
// its midpoint: an edge belongs where exactly one side is solid. With l solid from 5 to 22 and r
// from 7 to 22, the gap 5 to 7 has midpoint 6, solid only in l, and gets an edge; 7 to 22 is solid
// in both and gets none.
void GroundArt::boundaryEdges(const Strip& l, const Strip& r, EdgeChainer& edges) const {
    const double x = l.x1;
    const auto left = solidAtEdge(l, true);
    const auto right = solidAtEdge(r, false);
    std::vector<double> ys;
    for (auto [a, b] : left) ys.insert(ys.end(), {a, b});
    for (auto [a, b] : right) ys.insert(ys.end(), {a, b});
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const double mid = (ys[i] + ys[i + 1]) / 2;
        // Equal heights from both sides give empty gaps, and nothing at or below the floor is
        // outlined, since that is where the drawing is cut off and not a real surface.
        if (ys[i + 1] - ys[i] < 1e-6 || ys[i] >= layers_.floorY() - 1e-6) continue;
        if (inside(left, mid) != inside(right, mid)) {
            edges.add(toUnits({x, ys[i]}), toUnits({x, ys[i + 1]}));
        }
    }
}

Json GroundArt::outline() const {
    EdgeChainer edges;
    const auto& strips = layers_.strips();
    for (size_t j = 0; j < strips.size(); ++j) {
        const Strip& s = strips[j];
        for (const Span& sp : s.spans) {
            edges.add(toUnits({s.x0, sp.top0}), toUnits({s.x1, sp.top1}));
            // A span reaching the floor has no underside in air, so only its top is traced.
            if (!sp.toFloor) edges.add(toUnits({s.x0, sp.bot0}), toUnits({s.x1, sp.bot1}));
        }
        if (j + 1 < strips.size()) boundaryEdges(s, strips[j + 1], edges);
    }
    for (const Segment* w : {&terrain_.leftWall(), &terrain_.rightWall()}) {
        edges.add(toUnits(w->top()), toUnits(w->bottom()));
    }
    const Segment& lw = terrain_.leftWall();
    const Segment& rw = terrain_.rightWall();
    // The pillars' flat tops continue the outline outwards from the walls. Their outer sides and
    // bottoms stay without a stroke.
    edges.add(toUnits({lw.minX() - kPillarReach, lw.top().y}), toUnits(lw.top()));
    edges.add(toUnits(rw.top()), toUnits({rw.maxX() + kPillarReach, rw.top().y}));
    PathBuilder path;
    for (const auto& chain : edges.chains()) path.polyline(chain);
    return strokeItem(path, kOutline, theme_.outline);
}

// A wall hanging from a lip into air is drawn as the plank it is, under the ground, so the lip
// covers its top and the rest shows below or beside it; walls buried in the earth are not drawn.
Json GroundArt::hangingWalls() const {
    PathBuilder planks;
    for (const Segment& w : terrain_.walls()) {
        const Vec mid{(w.a.x + w.b.x) / 2, (w.a.y + w.b.y) / 2};
        // Only the wall's middle is probed, 0.12 m to either side. Earth on both sides means
        // buried; air on even one side draws the whole plank, including any part in the earth.
        if (layers_.solidAt(mid.x - 0.12, mid.y) && layers_.solidAt(mid.x + 0.12, mid.y)) continue;
        const double length = std::hypot(w.b.x - w.a.x, w.b.y - w.a.y);
        // (nx, ny) is the wall's normal scaled to half the drawn thickness. A vertical wall from
        // (4, 2) to (4, 6) has length 4, so nx is -0.12 and ny is 0, and the plank spans x 3.88 to
        // 4.12.
        const double nx = -(w.b.y - w.a.y) / length * kWallHalf;
        const double ny = (w.b.x - w.a.x) / length * kWallHalf;
        std::vector<Vec> quad{{w.a.x + nx, w.a.y + ny},
                              {w.b.x + nx, w.b.y + ny},
                              {w.b.x - nx, w.b.y - ny},
                              {w.a.x - nx, w.a.y - ny}};
        // Both windings the same way round, so neighbouring planks never cancel out.
        const double turn = (quad[1].x - quad[0].x) * (quad[2].y - quad[1].y) -
                            (quad[1].y - quad[0].y) * (quad[2].x - quad[1].x);
        if (turn < 0) std::reverse(quad.begin(), quad.end());
        for (Vec& v : quad) v = {v.x * kScale, v.y * kScale};  // the plank itself, not its face
        planks.polygon(quad);
    }
    Json items = Json::array();
    if (planks.empty()) return items;
    Json item = shapeItem(
        planks, linearFill(terrain_.highestY(), terrain_.lowestY(), theme_.rock, theme_.rockDeep));
    item["stroke"] = Json::array({kOutline, theme_.outline});
    items.push_back(item);
    return items;
}

// Stones scattered through the earth, kept clear of its edges.
Json GroundArt::pebbles() const {
    Rng rng(seed_ * 31 + 7);
    PathBuilder path;
    std::vector<std::pair<Vec, double>> placed;  // overlapping stones would cut holes
    for (const Strip& s : layers_.strips()) {
        for (const Span& sp : s.spans) {
            if (!sp.toFloor) continue;
            const double width = s.x1 - s.x0;
            // The loop rounds n to a whole number of tries: 2.6 runs at 2.6, 1.6 and 0.6, giving
            // three, while 2.4 gives two. Wider strips get more on average.
            for (double n = rng.range(0, 1) * width / 1.3; n > 0.5; n -= 1) {
                const double x = rng.range(s.x0, s.x1);
                const double t = (x - s.x0) / width;
                const double y = lerp(sp.top0, sp.top1, t) + rng.range(0.55, 3.8);
                const double r = rng.range(0.07, 0.16);
                bool clear = true;
                // Tests the corners of a 0.7 m square around the centre, well outside the largest
                // radius of 0.16 m. A stone that fails is dropped and not tried again elsewhere.
                for (double dx : {-0.35, 0.35}) {
                    for (double dy : {-0.35, 0.35})
                        clear = clear && layers_.solidAt(x + dx, y + dy);
                }
                for (auto& [p, pr] : placed) {
                    clear = clear && std::hypot(p.x - x, p.y - y) > pr + r + 0.05;
                }
                if (!clear) continue;
                placed.push_back({{x, y}, r});
                const Vec c = toUnits({x, y});
                path.circle(c.x, c.y, r * kScale);
            }
        }
    }
    Json items = Json::array();
    if (!path.empty()) {
        Json fill;
        fill["color"] = theme_.pebble;
        fill["alpha"] = 0.7;
        items.push_back(shapeItem(path, fill));
    }
    return items;
}

// Grass blades along the gentler surfaces, poking a little above them.
Json GroundArt::tufts() const {
    Json items = Json::array();
    if (!theme_.tufts) return items;
    Rng rng(seed_ * 17 + 3);
    PathBuilder path;
    for (const Strip& s : layers_.strips()) {
        for (const Span& sp : s.spans) {
            const double width = s.x1 - s.x0;
            // Skips surfaces that rise or fall more than half their width: a 4 m strip may differ
            // by at most 2 m between its ends.
            if (std::fabs(sp.top1 - sp.top0) > 0.5 * width) continue;
            for (double x = s.x0 + rng.range(0.1, 0.9); x < s.x1 - 0.1; x += rng.range(0.5, 1.4)) {
                const Vec c = toUnits({x, lerp(sp.top0, sp.top1, (x - s.x0) / width)});
                // From here on sizes are in units, not metres. The height is drawn once per tuft
                // and shared by its three blades, whose tips stand at 0.7, 1 and 0.75 of it.
                const double h = rng.range(3.2, 5.0);
                path.polygon({{c.x - 3.2, c.y + 1.5},
                              {c.x - 2.4, c.y - h * 0.7},
                              {c.x - 1.0, c.y + 0.2},
                              {c.x + 0.2, c.y - h},
                              {c.x + 1.2, c.y + 0.2},
                              {c.x + 2.6, c.y - h * 0.75},
                              {c.x + 3.2, c.y + 1.5}});
            }
        }
    }
    // Painted in the lip's own colour, so the roots, 1.5 units below the surface, merge with the
    // bright band.
    if (!path.empty()) items.push_back(shapeItem(path, theme_.lip));
    return items;
}

}  // namespace levelart
