/*
 * Cuts the ground into vertical strips and works out which parts are earth, shelf or air.
 * Breakpoints come from the plank ends, with a second cut where a gap crosses the thin limit. A
 * breadth-first search then spreads air from the sky through neighbouring gaps, and the spans are
 * built from its marks, so these stages must run in this order. Later queries find the strip by
 * binary search and interpolate between its two edges.
 */
#include "tools/levelart/TerrainLayers.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

namespace levelart {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSameX = 1e-4;       // end points closer than this are one breakpoint
constexpr double kCoverSlack = 2e-4;  // a plank covers a strip it reaches to within this
constexpr double kMinPassage = 0.05;  // air must connect through at least this much height
constexpr double kUpright = 1e-3;     // a wall this close to vertical blocks a strip edge
constexpr double kThinGap = TerrainLayers::kShelfThickness + TerrainLayers::kShelfClearance;
constexpr double kMinShelf = 0.15;

std::vector<double> cluster(std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    std::vector<double> out;
    for (double x : xs) {
        // Compares with the last kept value, not the last seen, so kept points are always more
        // than kSameX apart. No strip therefore has zero width, which the divisions by x1 - x0
        // depend on.
        if (out.empty() || x - out.back() > kSameX) out.push_back(x);
    }
    return out;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The length of [lo, hi] left open by the blocking intervals.
double openLength(double lo, double hi, std::vector<std::pair<double, double>> blocks) {
    if (hi <= lo) return 0;
    // Sorted blocks let one sweep count overlaps once. For [0, 10] with blocks [2, 4] and [3, 6],
    // 2 is open before the first and 4 after the second, 6 in all.
    std::sort(blocks.begin(), blocks.end());
    double open = 0;
    double at = lo;
    for (auto [b0, b1] : blocks) {
        if (b1 <= at) continue;
        if (b0 >= hi) break;
        if (b0 > at) open += b0 - at;
        at = std::max(at, b1);
    }
    if (at < hi) open += hi - at;
    return open;
}

}  // namespace

TerrainLayers::TerrainLayers(const Terrain& terrain, double floorY)
    : terrain_(terrain), floorY_(floorY) {
    std::vector<double> xs = breakpoints();
    cut(xs);
    // Cut again where a gap grows past the thin limit, so each gap is thin or not all across
    // its strip.
    const std::vector<double> more = thinCrossings();
    xs.insert(xs.end(), more.begin(), more.end());
    // The crossings were appended at the end, so the list needs sorting and merging again. cut()
    // rebuilds the strips from scratch.
    cut(cluster(xs));
    classifyGaps();
    for (Strip& s : strips_) makeSpans(s);
}

std::vector<double> TerrainLayers::breakpoints() const {
    std::vector<double> xs;
    for (const Segment& s : terrain_.ground()) {
        xs.push_back(s.a.x);
        xs.push_back(s.b.x);
    }
    return cluster(xs);
}

void TerrainLayers::cut(const std::vector<double>& xs) {
    strips_.clear();
    const auto& ground = terrain_.ground();
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        Strip strip{xs[i], xs[i + 1], {}, {}, {}};
        const double mid = (strip.x0 + strip.x1) / 2;
        for (size_t k = 0; k < ground.size(); ++k) {
            const Segment& g = ground[k];
            // The slack is larger than kSameX because merging may have shifted a plank's end. A
            // plank from 5.00008 merged into breakpoint 5.0 still covers the strip that starts at
            // 5.0.
            if (g.minX() > strip.x0 + kCoverSlack || g.maxX() < strip.x1 - kCoverSlack) continue;
            strip.layers.push_back({k, g.yAt(strip.x0), g.yAt(strip.x1)});
        }
        // Ordered by height at the middle, because planks that meet at a strip edge have the same
        // y there and would tie.
        std::sort(strip.layers.begin(), strip.layers.end(), [&](const Layer& p, const Layer& q) {
            return ground[p.segment].yAt(mid) < ground[q.segment].yAt(mid);
        });
        strips_.push_back(std::move(strip));
    }
}

std::vector<double> TerrainLayers::thinCrossings() const {
    std::vector<double> xs;
    for (const Strip& s : strips_) {
        for (size_t i = 0; i + 1 < s.layers.size(); ++i) {
            const double t0 = s.layers[i + 1].y0 - s.layers[i].y0 - kThinGap;
            const double t1 = s.layers[i + 1].y1 - s.layers[i].y1 - kThinGap;
            // Opposite signs mean the gap passes the 0.7 m limit inside the strip. Growing from
            // 0.3 to 1.1 gives t0 -0.4 and t1 0.4, so the cut falls at the middle.
            if (t0 * t1 < 0) xs.push_back(lerp(s.x0, s.x1, t0 / (t0 - t1)));
        }
    }
    return xs;
}

// Gap g lies between layers g - 1 and g. The sky has no upper bound, and below the last layer
// gapBottom() gives no lower one, so an opening's single gap spans all heights.
double TerrainLayers::gapTop(const Strip& s, size_t g, bool right) {
    if (g == 0) return -kInf;
    return right ? s.layers[g - 1].y1 : s.layers[g - 1].y0;
}

double TerrainLayers::gapBottom(const Strip& s, size_t g, bool right) {
    if (g >= s.layers.size()) return kInf;
    return right ? s.layers[g].y1 : s.layers[g].y0;
}

bool TerrainLayers::joined(const Strip& left, size_t gl, const Strip& right, size_t gr,
                           double x) const {
    // At the shared edge, the left strip counts with its right side and the right strip with its
    // left side. What both gaps have in common, less any upright wall standing at x, must exceed
    // kMinPassage.
    const double lo = std::max(gapTop(left, gl, true), gapTop(right, gr, false));
    const double hi = std::min(gapBottom(left, gl, true), gapBottom(right, gr, false));
    std::vector<std::pair<double, double>> blocks;
    for (const Segment& w : terrain_.walls()) {
        if (std::fabs(w.b.x - w.a.x) < kUpright && std::fabs(w.a.x - x) < kUpright) {
            blocks.emplace_back(w.minY(), w.maxY());
        }
    }
    return openLength(lo, hi, blocks) > kMinPassage;
}

// Sky is air, the earth under the lowest plank is solid; a gap in between is air when it is
// thick enough and the sky reaches it through a chain of neighbouring air gaps.
void TerrainLayers::classifyGaps() {
    std::deque<std::pair<size_t, size_t>> todo;
    auto candidate = [](const Strip& s, size_t g) {
        // Sky is already marked and the gap under the lowest plank must stay earth, so neither can
        // be entered by the search.
        if (g == 0 || g >= s.layers.size()) return false;
        const double t0 = s.layers[g].y0 - s.layers[g - 1].y0;
        const double t1 = s.layers[g].y1 - s.layers[g - 1].y1;
        return (t0 + t1) / 2 >= kThinGap;
    };
    for (Strip& s : strips_) {
        s.air.assign(s.layers.size() + 1, false);
        s.air[0] = true;
    }
    // Sky and openings seed the search.
    auto visit = [&](size_t j, size_t g) {
        // Marking on entry to the queue keeps a gap from being queued twice, so the search ends.
        if (!strips_[j].air[g] && candidate(strips_[j], g)) {
            strips_[j].air[g] = true;
            todo.emplace_back(j, g);
        }
    };
    for (size_t j = 0; j < strips_.size(); ++j) {
        for (size_t g = 0; g <= strips_[j].layers.size(); ++g) {
            if (strips_[j].air[g]) todo.emplace_back(j, g);
        }
    }
    while (!todo.empty()) {
        auto [j, g] = todo.front();
        todo.pop_front();
        const Strip& s = strips_[j];
        if (j + 1 < strips_.size()) {
            const Strip& r = strips_[j + 1];
            for (size_t h = 0; h <= r.layers.size(); ++h) {
                if (joined(s, g, r, h, s.x1)) visit(j + 1, h);
            }
        }
        if (j > 0) {
            const Strip& l = strips_[j - 1];
            for (size_t h = 0; h <= l.layers.size(); ++h) {
                if (joined(l, h, s, g, s.x0)) visit(j - 1, h);
            }
        }
    }
}

void TerrainLayers::makeSpans(Strip& s) const {
    const size_t n = s.layers.size();
    for (size_t i = 0; i < n; ++i) {
        // Only a layer with air above it is a surface; the others are buried in a mass or form its
        // underside.
        if (!s.air[i]) continue;
        const Layer& top = s.layers[i];
        Span span{top.y0, top.y1, 0, 0, false, false};
        if (s.air[i + 1]) {
            // The bottom gap is never air in a strip with layers, so layer i + 1 exists here.
            const Layer& below = s.layers[i + 1];
            auto under = [](double y, double ground) {
                // Thickness is the gap less the clearance, held between 0.15 and 0.4: 1.5 m of air
                // below gives 0.4, and 0.6 m would give 0.3.
                return y +
                       std::max(kMinShelf, std::min(kShelfThickness, ground - y - kShelfClearance));
            };
            span.bot0 = under(top.y0, below.y0);
            span.bot1 = under(top.y1, below.y1);
            span.shelf = true;
        } else {
            // Walks down through earth gaps to the next air or past the last layer. With air flags
            // 1, 0, 1, 0 over three layers, the first mass ends at layer 1, and layer 2 starts one
            // that reaches the floor.
            size_t j = i + 1;
            while (j < n && !s.air[j + 1]) ++j;
            if (j == n) {
                span.bot0 = span.bot1 = floorY_;
                span.toFloor = true;
            } else {
                span.bot0 = s.layers[j].y0;
                span.bot1 = s.layers[j].y1;
            }
        }
        s.spans.push_back(span);
    }
}

const TerrainLayers::Strip* TerrainLayers::stripAt(double x) const {
    // Finds the first strip whose right edge is beyond x, so a shared edge belongs to the strip on
    // its right and the ground's very last x gives nullptr.
    auto it = std::upper_bound(strips_.begin(), strips_.end(), x,
                               [](double v, const Strip& s) { return v < s.x1; });
    if (it == strips_.end() || x < it->x0) return nullptr;
    return &*it;
}

double TerrainLayers::surfaceAt(double x) const {
    const Strip* s = stripAt(x);
    if (!s || s->opening()) return std::numeric_limits<double>::quiet_NaN();
    const double t = (x - s->x0) / (s->x1 - s->x0);
    return lerp(s->layers[0].y0, s->layers[0].y1, t);
}

bool TerrainLayers::solidGroundAt(double x) const {
    const Strip* s = stripAt(x);
    // The opening test must precede air[1], since an opening has only the one entry for the sky.
    return s && !s->opening() && !s->air[1];
}

bool TerrainLayers::solidAt(double x, double y) const {
    const Strip* s = stripAt(x);
    if (!s) return false;
    const double t = (x - s->x0) / (s->x1 - s->x0);
    for (const Span& span : s->spans) {
        // Both faces count as solid. An opening has no spans and falls through to false.
        if (y >= lerp(span.top0, span.top1, t) && y <= lerp(span.bot0, span.bot1, t)) return true;
    }
    return false;
}

std::vector<std::pair<double, double>> TerrainLayers::openings() const {
    std::vector<std::pair<double, double>> out;
    for (const Strip& s : strips_) {
        if (!s.opening()) continue;
        // Opening strips that touch are merged into one stretch: [5, 6] and [6, 8] come out as [5,
        // 8].
        if (!out.empty() && std::fabs(out.back().second - s.x0) < kSameX) {
            out.back().second = s.x1;
        } else {
            out.emplace_back(s.x0, s.x1);
        }
    }
    return out;
}

}  // namespace levelart
