#include "engine/render/LayerCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/ContentSignature.h"

namespace engine {

namespace {

// Layers not shown for this many frames are let go.
constexpr uint64_t kForgetAfterFrames = 90;
// Above this, tiles not shown in the last frame are let go, oldest first.
constexpr size_t kByteBudget = size_t(192) << 20;

int64_t tileKey(int32_t col, int32_t row) {
    return int64_t(col) << 32 | uint32_t(row);
}

}  // namespace

bool LayerCache::Linear::operator==(const Linear& o) const {
    auto same = [](double u, double v) {
        return std::abs(u - v) <= 1e-9 * std::max(1.0, std::abs(u));
    };
    return same(a, o.a) && same(b, o.b) && same(c, o.c) && same(d, o.d);
}

LayerCache::LayerCache() = default;
LayerCache::~LayerCache() {
    clear();
}

void LayerCache::clear() {
    for (auto& [obj, e] : entries_) dropTiles(e);
    entries_.clear();
    bytes_ = 0;
}

void LayerCache::dropTiles(Entry& e) {
    for (auto& [key, t] : e.tiles) {
        bytes_ -= size_t(t.width) * size_t(t.height) * 4;
        cairo_surface_destroy(t.surface);
    }
    e.tiles.clear();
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

bool LayerCache::refresh(Entry& e, const DisplayObject& obj, const Linear& linear) {
    uint64_t sig = ContentSignature::of(obj);
    bool current = e.built && e.signature == sig && e.linear == linear;
    bool firstSight = !e.seen;
    bool stable = e.seen && e.seenSignature == sig && e.seenLinear == linear;
    e.seen = true;
    e.seenSignature = sig;
    e.seenLinear = linear;
    if (current) return true;
    dropTiles(e);
    e.built = false;
    // Make pixels on first sight and once a change has held for a frame; while it keeps
    // changing, vectors are cheaper than pixels made anew every frame.
    if (!firstSight && !stable) return false;
    layout(e, obj, linear);
    e.built = e.boxW > 0 && e.boxH > 0;
    e.signature = sig;
    e.linear = linear;
    return e.built;
}

void LayerCache::layout(Entry& e, const DisplayObject& obj, const Linear& l) {
    Rect r = Matrix{l.a, l.b, l.c, l.d, 0, 0}.applyRect(obj.localBounds());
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
    t.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width, t.height);
    bytes_ += size_t(t.width) * size_t(t.height) * 4;
    cairo_t* cr = cairo_create(t.surface);
    const Linear& l = e.linear;
    draw(cr, Matrix{l.a, l.b, l.c, l.d, -double(e.boxX + x0), -double(e.boxY + y0)},
         Rect::of(0, 0, t.width, t.height));
    cairo_destroy(cr);
    cairo_surface_flush(t.surface);
    ++tilesMade_;
    return t;
}

void LayerCache::paintTile(cairo_t* target, const Tile& t, double x, double y, double alpha) {
    cairo_save(target);
    cairo_identity_matrix(target);
    cairo_set_source_surface(target, t.surface, x, y);
    cairo_rectangle(target, x, y, t.width, t.height);
    if (alpha >= 1) {
        cairo_fill(target);
    } else {
        cairo_clip(target);
        cairo_paint_with_alpha(target, alpha);
    }
    cairo_restore(target);
    ++tilesPainted_;
}

bool LayerCache::paint(const DisplayObject& obj, const Matrix& m, double alpha, cairo_t* target,
                       const Rect& clip, const DrawFn& draw) {
    Entry* e = entryFor(obj);
    if (!e) return false;
    e->lastUsed = frame_;
    if (!refresh(*e, obj, Linear{m.a, m.b, m.c, m.d})) return false;
    // Whole-pixel offsets: painting at a fraction of a pixel costs a resampling.
    double ox = std::round(m.tx) + e->boxX, oy = std::round(m.ty) + e->boxY;
    if (!e->tiled) {
        if (ox < clip.right() && oy < clip.bottom() && ox + e->boxW > clip.x &&
            oy + e->boxH > clip.y) {
            Tile& t = tile(*e, 0, 0, draw);
            t.lastUsed = frame_;
            paintTile(target, t, ox, oy, alpha);
        }
        return true;
    }
    int32_t cols = (e->boxW + kTileSize - 1) / kTileSize,
            rows = (e->boxH + kTileSize - 1) / kTileSize;
    int32_t c0 = std::max(0, int32_t(std::floor((clip.x - ox) / kTileSize)));
    int32_t c1 = std::min(cols - 1, int32_t(std::floor((clip.right() - ox) / kTileSize)));
    int32_t r0 = std::max(0, int32_t(std::floor((clip.y - oy) / kTileSize)));
    int32_t r1 = std::min(rows - 1, int32_t(std::floor((clip.bottom() - oy) / kTileSize)));
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            Tile& t = tile(*e, col, row, draw);
            t.lastUsed = frame_;
            paintTile(target, t, ox + col * kTileSize, oy + row * kTileSize, alpha);
        }
    return true;
}

void LayerCache::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        if (e.owner.expired() || e.lastUsed + kForgetAfterFrames < frame_) {
            dropTiles(e);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ > kByteBudget) trim();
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
        Tile& t = o.entry->tiles[o.key];
        bytes_ -= size_t(t.width) * size_t(t.height) * 4;
        cairo_surface_destroy(t.surface);
        o.entry->tiles.erase(o.key);
    }
}

}  // namespace engine
