#include "engine/render/LayerCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/ContentSignature.h"
#include "engine/render/ImageTarget.h"
#include "engine/render/TurnedPainter.h"

namespace engine {

namespace {

// Layers, and the pixels of layers kept whole, not shown for this many frames are let go.
constexpr uint64_t kForgetAfterFrames = 90;
// The tiles of a tiled layer leave sooner: a level's ground scrolls tiles out of view all the
// time, and the spares keep what the next tile needs.
constexpr uint64_t kTileForgetAfterFrames = 15;
// Above this, tiles not shown in the last frame are let go, oldest first.
constexpr size_t kByteBudget = size_t(192) << 20;
// Spare tile surfaces kept at most: enough for the tiles a fast scroll brings in a frame.
constexpr size_t kMaxSpare = 12;
constexpr size_t kTileBytes = size_t(LayerCache::kTileSize) * LayerCache::kTileSize * 4;
// Turns closer than this (radians) count as the same: the pixels are painted as they are.
constexpr double kSameTurn = 1e-9;
constexpr double kTwoPi = 6.283185307179586;

int64_t tileKey(int32_t col, int32_t row) { return int64_t(col) << 32 | uint32_t(row); }

bool meets(const Rect& device, const Rect& clip) {
    return device.valid && device.right() >= clip.x && device.x <= clip.right() &&
           device.bottom() >= clip.y && device.y <= clip.bottom();
}

}  // namespace

bool LayerCache::Linear::operator==(const Linear& o) const {
    auto same = [](double u, double v) {
        return std::abs(u - v) <= 1e-9 * std::max(1.0, std::abs(u));
    };
    return same(a, o.a) && same(b, o.b) && same(c, o.c) && same(d, o.d);
}

LayerCache::LayerCache() = default;
LayerCache::~LayerCache() { clear(); }

size_t LayerCache::bytes() const { return bytes_ + spare_.size() * kTileBytes; }

void LayerCache::clear() {
    for (auto& [obj, e] : entries_) dropTiles(e);
    entries_.clear();
    for (cairo_surface_t* s : spare_) cairo_surface_destroy(s);
    spare_.clear();
    bytes_ = 0;
}

cairo_surface_t* LayerCache::newSurface(int32_t width, int32_t height) {
    if (width != kTileSize || height != kTileSize || spare_.empty())
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* s = spare_.back();
    spare_.pop_back();
    spareUsed_ = frame_;
    cairo_surface_flush(s);
    std::memset(cairo_image_surface_get_data(s), 0,
                size_t(cairo_image_surface_get_stride(s)) * size_t(height));
    cairo_surface_mark_dirty(s);
    return s;
}

void LayerCache::release(Tile& t) {
    bytes_ -= size_t(t.width) * size_t(t.height) * 4;
    if (t.width == kTileSize && t.height == kTileSize && spare_.size() < kMaxSpare &&
        bytes_ < kByteBudget) {
        spare_.push_back(t.surface);
        spareUsed_ = frame_;
    } else {
        cairo_surface_destroy(t.surface);
    }
    t.surface = nullptr;
}

void LayerCache::dropTiles(Entry& e) {
    for (auto& [key, t] : e.tiles) release(t);
    e.tiles.clear();
}

void LayerCache::dropOldTiles(Entry& e) {
    const uint64_t keep = e.tiled ? kTileForgetAfterFrames : kForgetAfterFrames;
    for (auto it = e.tiles.begin(); it != e.tiles.end();) {
        if (it->second.lastUsed + keep < frame_) {
            release(it->second);
            it = e.tiles.erase(it);
        } else {
            ++it;
        }
    }
}

LayerCache::Entry* LayerCache::entryFor(const DisplayObject& obj) {
    auto owner = obj.weak_from_this();
    if (owner.expired()) return nullptr;  // not held by a shared_ptr: nothing to key it safely
    Entry& e = entries_[&obj];
    if (e.owner.lock().get() != &obj) {
        // A new object at the address of one that is gone.
        dropTiles(e);
        e = Entry{};
        e.owner = owner;
    }
    return &e;
}

LayerCache::Pose LayerCache::poseOf(const Matrix& m) {
    Pose p;
    p.turn = m.a == 0 && m.b == 0 ? 0 : std::atan2(m.b, m.a);
    double cs = std::cos(p.turn), sn = std::sin(p.turn);
    p.upright = {cs * m.a + sn * m.b, cs * m.b - sn * m.a, cs * m.c + sn * m.d,
                 cs * m.d - sn * m.c};
    return p;
}

bool LayerCache::samePose(const Entry& e, const Pose& a, const Pose& b) {
    // Tiles are not painted turned: they would show their seams.
    return a.upright == b.upright &&
           (!e.tiled || std::abs(std::remainder(a.turn - b.turn, kTwoPi)) <= kSameTurn);
}

uint64_t LayerCache::signature(Entry& e, const DisplayObject& obj) {
    if (e.frameSignatureAt != frame_) {
        e.frameSignature = ContentSignature::of(obj);
        e.frameSignatureAt = frame_;
    }
    return e.frameSignature;
}

bool LayerCache::refresh(Entry& e, const DisplayObject& obj, const Matrix& m,
                         const BoundsFn& bounds) {
    uint64_t sig = signature(e, obj);
    Pose pose = poseOf(m);
    bool current = e.built && e.signature == sig && samePose(e, e.pose, pose);
    bool firstSight = !e.seen;
    bool stable = e.seen && e.seenSignature == sig && samePose(e, e.seenPose, pose);
    e.seen = true;
    e.seenSignature = sig;
    e.seenPose = pose;
    if (current) return true;
    dropTiles(e);
    e.built = false;
    // Make pixels on first sight and once a change has held for a frame; while it keeps
    // changing, vectors are cheaper than pixels made anew every frame.
    if (!firstSight && !stable) return false;
    e.linear = {m.a, m.b, m.c, m.d};
    e.pose = pose;
    // Drawn at the fraction of a pixel it stands at now, a layer that holds still shows
    // exactly what its vectors would.
    e.phaseX = m.tx - std::round(m.tx);
    e.phaseY = m.ty - std::round(m.ty);
    layout(e, Matrix{m.a, m.b, m.c, m.d, e.phaseX, e.phaseY}.applyRect(bounds()));
    e.built = e.boxW > 0 && e.boxH > 0;
    e.signature = sig;
    return e.built;
}

void LayerCache::layout(Entry& e, const Rect& r) {
    // Beyond this a layer would not fit the pixel arithmetic; such a thing is drawn as vectors.
    constexpr double kLimit = 1 << 24;
    if (!r.valid || !(std::abs(r.x) < kLimit && std::abs(r.y) < kLimit && r.width < kLimit &&
                      r.height < kLimit)) {
        e.boxW = e.boxH = 0;
        return;
    }
    // One pixel of margin for the anti-aliased edges.
    e.boxX = int32_t(std::floor(r.x)) - 1;
    e.boxY = int32_t(std::floor(r.y)) - 1;
    e.boxW = int32_t(std::ceil(r.right())) + 1 - e.boxX;
    e.boxH = int32_t(std::ceil(r.bottom())) + 1 - e.boxY;
    e.tiled = e.boxW > kMaxUntiled || e.boxH > kMaxUntiled;
}

LayerCache::Tile& LayerCache::tile(Entry& e, int32_t col, int32_t row, const DrawFn& draw) {
    Tile& t = e.tiles[tileKey(col, row)];
    if (t.surface) return t;
    int32_t x0 = e.tiled ? col * kTileSize : 0, y0 = e.tiled ? row * kTileSize : 0;
    t.width = e.tiled ? std::min(kTileSize, e.boxW - x0) : e.boxW;
    t.height = e.tiled ? std::min(kTileSize, e.boxH - y0) : e.boxH;
    t.surface = newSurface(t.width, t.height);
    bytes_ += size_t(t.width) * size_t(t.height) * 4;
    cairo_t* cr = cairo_create(t.surface);
    const Linear& l = e.linear;
    draw(cr,
         Matrix{l.a, l.b, l.c, l.d, e.phaseX - double(e.boxX + x0), e.phaseY - double(e.boxY + y0)},
         Rect::of(0, 0, t.width, t.height));
    cairo_destroy(cr);
    t.ink = InkRuns::of(t.surface);
    ++tilesMade_;
    return t;
}

LayerCache::TileRange LayerCache::tilesIn(const Entry& e, double ox, double oy, const Rect& clip) {
    int32_t cols = e.tiled ? (e.boxW + kTileSize - 1) / kTileSize : 1,
            rows = e.tiled ? (e.boxH + kTileSize - 1) / kTileSize : 1;
    int32_t size = e.tiled ? kTileSize : std::max(e.boxW, e.boxH);
    return {std::max(0, int32_t(std::floor((clip.x - ox) / size))),
            std::min(cols - 1, int32_t(std::floor((clip.right() - ox) / size))),
            std::max(0, int32_t(std::floor((clip.y - oy) / size))),
            std::min(rows - 1, int32_t(std::floor((clip.bottom() - oy) / size)))};
}

void LayerCache::paintUpright(Entry& e, double ox, double oy, double alpha, cairo_t* target,
                              const Rect& clip, const DrawFn& draw, const Occlusion* occlusion,
                              int32_t layer) {
    const TileRange range = tilesIn(e, ox, oy, clip);
    ImageTarget image;
    bool direct = false, got = false;
    for (int32_t row = range.r0; row <= range.r1; ++row)
        for (int32_t col = range.c0; col <= range.c1; ++col) {
            double x = ox + col * kTileSize, y = oy + row * kTileSize;
            if (!e.tiled && !meets(Rect::of(x, y, e.boxW, e.boxH), clip)) continue;
            // A tile that later layers wholly cover is neither made nor kept.
            if (occlusion && hidden(e, col, row, x, y, clip, *occlusion, layer)) continue;
            Tile& t = tile(e, col, row, draw);
            t.lastUsed = frame_;
            ++tilesPainted_;
            if (t.ink.empty()) continue;
            if (!got) direct = ImageTarget::of(target, image), got = true;
            t.ink.paint(target, direct ? &image : nullptr, t.surface, int32_t(x), int32_t(y), alpha,
                        occlusion, layer);
        }
    if (direct) image.written();
}

bool LayerCache::hidden(const Entry& e, int32_t col, int32_t row, double x, double y,
                        const Rect& clip, const Occlusion& occlusion, int32_t layer) {
    const int32_t w = e.tiled ? std::min(kTileSize, e.boxW - col * kTileSize) : e.boxW;
    const int32_t h = e.tiled ? std::min(kTileSize, e.boxH - row * kTileSize) : e.boxH;
    const Occlusion::Box box{int32_t(std::max(x, std::floor(clip.x))),
                             int32_t(std::max(y, std::floor(clip.y))),
                             int32_t(std::min(x + w, std::ceil(clip.right()))),
                             int32_t(std::min(y + h, std::ceil(clip.bottom())))};
    return occlusion.covers(layer, box);
}

void LayerCache::addOpaque(const DisplayObject& obj, const Matrix& m, double alpha,
                           const Rect& clip, Occlusion& occlusion, int32_t layer) {
    if (alpha < 1) return;
    auto found = entries_.find(&obj);
    if (found == entries_.end()) return;
    Entry& e = found->second;
    if (e.owner.lock().get() != &obj || !e.built) return;
    // Only a layer that paint() will copy as it stands: unchanged, upright, not turned.
    Pose pose = poseOf(m);
    if (signature(e, obj) != e.signature || !samePose(e, e.pose, pose) ||
        std::abs(std::remainder(pose.turn - e.pose.turn, kTwoPi)) > kSameTurn)
        return;
    const Point o = uprightOrigin(e, m);
    if (!e.tiled && !meets(Rect::of(o.x, o.y, e.boxW, e.boxH), clip)) return;
    const TileRange range = tilesIn(e, o.x, o.y, clip);
    for (int32_t row = range.r0; row <= range.r1; ++row)
        for (int32_t col = range.c0; col <= range.c1; ++col) {
            auto t = e.tiles.find(tileKey(col, row));
            if (t == e.tiles.end() || !t->second.surface) continue;
            t->second.ink.addOpaque(occlusion, layer, int32_t(o.x) + col * kTileSize,
                                    int32_t(o.y) + row * kTileSize);
        }
}

void LayerCache::paintTurned(Entry& e, const Matrix& m, double turn, double alpha, cairo_t* target,
                             const Rect& clip, const DrawFn& draw) {
    // The layer's pixels in the space they were drawn in, turned about the root's origin.
    double cs = std::cos(turn), sn = std::sin(turn);
    Matrix place{cs, sn, -sn, cs, m.tx, m.ty};
    double lx = e.boxX - e.phaseX, ly = e.boxY - e.phaseY;
    if (!meets(place.applyRect(Rect::of(lx, ly, e.boxW, e.boxH)), clip)) return;
    Tile& t = tile(e, 0, 0, draw);
    t.lastUsed = frame_;
    ++tilesPainted_;
    Rect ink = t.ink.bounds();
    if (!ink.valid) return;
    if (TurnedPainter::paint(target, t.surface, place * Matrix{1, 0, 0, 1, lx, ly}, ink, alpha))
        return;
    cairo_save(target);
    cairo_matrix_t cm{place.a, place.b, place.c, place.d, place.tx, place.ty};
    cairo_set_matrix(target, &cm);
    cairo_set_source_surface(target, t.surface, lx, ly);
    cairo_pattern_set_filter(cairo_get_source(target), CAIRO_FILTER_BILINEAR);
    // A pixel more all round: resampling spreads the edge pixels that far.
    cairo_rectangle(target, lx + ink.x - 1, ly + ink.y - 1, ink.width + 2, ink.height + 2);
    if (alpha >= 1) {
        cairo_fill(target);
    } else {
        cairo_clip(target);
        cairo_paint_with_alpha(target, alpha);
    }
    cairo_restore(target);
}

Point LayerCache::uprightOrigin(const Entry& e, const Matrix& m) {
    // Whole-pixel offsets from where the layer was drawn: a fraction costs a resampling.
    return {std::round(m.tx - e.phaseX) + e.boxX, std::round(m.ty - e.phaseY) + e.boxY};
}

bool LayerCache::paint(const DisplayObject& obj, const Matrix& m, double alpha, cairo_t* target,
                       const Rect& clip, const DrawFn& draw, const BoundsFn& bounds,
                       const Occlusion* occlusion, int32_t layer) {
    Entry* e = entryFor(obj);
    if (!e) return false;
    e->lastUsed = frame_;
    if (!refresh(*e, obj, m, bounds)) return false;
    double turn = std::remainder(poseOf(m).turn - e->pose.turn, kTwoPi);
    if (std::abs(turn) > kSameTurn) {
        paintTurned(*e, m, turn, alpha, target, clip, draw);
        return true;
    }
    const Point o = uprightOrigin(*e, m);
    paintUpright(*e, o.x, o.y, alpha, target, clip, draw, occlusion, layer);
    return true;
}

void LayerCache::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        if (e.owner.expired() || e.lastUsed + kForgetAfterFrames < frame_) {
            dropTiles(e);
            it = entries_.erase(it);
        } else {
            dropOldTiles(e);
            ++it;
        }
    }
    if (bytes_ > kByteBudget) trim();
    if (spareUsed_ + kForgetAfterFrames < frame_) {
        for (cairo_surface_t* s : spare_) cairo_surface_destroy(s);
        spare_.clear();
    }
    ++frame_;
    tilesMade_ = tilesPainted_ = 0;
}

void LayerCache::trim() {
    struct Old {
        uint64_t lastUsed;
        Entry* entry;
        int64_t key;
    };
    std::vector<Old> old;
    for (auto& [obj, e] : entries_)
        for (auto& [key, t] : e.tiles)
            if (t.lastUsed < frame_) old.push_back({t.lastUsed, &e, key});
    std::sort(old.begin(), old.end(),
              [](const Old& a, const Old& b) { return a.lastUsed < b.lastUsed; });
    for (auto& o : old) {
        if (bytes_ <= kByteBudget) break;
        release(o.entry->tiles[o.key]);
        o.entry->tiles.erase(o.key);
    }
}

}  // namespace engine
