#include "engine/render/InkBands.h"

#include <algorithm>

namespace engine {

namespace {

// A box costs about as much to paint as blending this many pixels more: rows join into a band
// until the band has given up that many opaque pixels to blending.
constexpr int64_t kBoxWorth = 2048;
// A shorter opaque run is not worth a box of its own.
constexpr int32_t kMinOpaqueRun = 64;

bool opaque(uint32_t pixel) { return pixel >> 24 == 0xFF; }

int32_t opaqueWidth(const InkBands::Band& b) { return b.opaque1 - b.opaque0; }

int64_t opaqueArea(const InkBands::Band& b) { return int64_t(opaqueWidth(b)) * b.height; }

// One band over both of two bands, a above b; it keeps only the columns opaque in every row,
// none when a blank gap lies between them.
InkBands::Band merged(const InkBands::Band& a, const InkBands::Band& b) {
    InkBands::Band m;
    m.y = a.y;
    m.height = b.y + b.height - a.y;
    m.x0 = std::min(a.x0, b.x0);
    m.x1 = std::max(a.x1, b.x1);
    m.opaque0 = std::max(a.opaque0, b.opaque0);
    m.opaque1 = std::min(a.opaque1, b.opaque1);
    if (m.opaque1 <= m.opaque0 || a.y + a.height != b.y) m.opaque0 = m.opaque1 = m.x0;
    return m;
}

// Opaque pixels that would be blended rather than copied once the two bands are one.
int64_t mergeLoss(const InkBands::Band& a, const InkBands::Band& b) {
    return opaqueArea(a) + opaqueArea(b) - opaqueArea(merged(a, b));
}

}  // namespace

InkBands InkBands::of(cairo_surface_t* surface) {
    InkBands ink;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return ink;
    int32_t w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int32_t stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < h; ++y) {
        Band row =
            scanRow(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride)), w, y);
        if (row.height > 0) ink.add(row);
    }
    ink.limit();
    return ink;
}

InkBands::Band InkBands::scanRow(const uint32_t* row, int32_t width, int32_t y) {
    // Premultiplied: a transparent pixel is all zero. These two loops vectorise.
    uint32_t any = 0, all = ~0u;
    for (int32_t x = 0; x < width; ++x) any |= row[x];
    if (any == 0) return {};
    for (int32_t x = 0; x < width; ++x) all &= row[x];
    if (opaque(all)) return Band{y, 1, 0, width, 0, width};
    Band b{y, 1, 0, width, 0, 0};
    while (row[b.x0] == 0) ++b.x0;
    while (row[b.x1 - 1] == 0) --b.x1;
    // The longest opaque run.
    int32_t start = b.x0;
    for (int32_t x = b.x0; x <= b.x1; ++x) {
        if (x < b.x1 && opaque(row[x])) continue;
        if (x - start > opaqueWidth(b)) b.opaque0 = start, b.opaque1 = x;
        start = x + 1;
    }
    if (opaqueWidth(b) < kMinOpaqueRun) b.opaque0 = b.opaque1 = b.x0;
    return b;
}

void InkBands::add(const Band& row) {
    if (!bands_.empty() && bands_.back().y + bands_.back().height == row.y) {
        Band& last = bands_.back();
        Band joined = merged(last, row);
        joined.opaqueGivenUp = last.opaqueGivenUp + mergeLoss(last, row);
        if (joined.opaqueGivenUp <= kBoxWorth) {
            last = joined;
            return;
        }
    }
    bands_.push_back(row);
}

void InkBands::limit() {
    // Bands cost little each, but not nothing: past the limit, join the neighbours whose
    // joining gives up the fewest opaque pixels (a blank gap between them costs nothing).
    while (bands_.size() > kMaxBands) {
        size_t best = 0;
        int64_t bestLoss = -1;
        for (size_t i = 0; i + 1 < bands_.size(); ++i) {
            int64_t loss = mergeLoss(bands_[i], bands_[i + 1]);
            if (bestLoss < 0 || loss < bestLoss) best = i, bestLoss = loss;
        }
        bands_[best] = merged(bands_[best], bands_[best + 1]);
        bands_.erase(bands_.begin() + std::ptrdiff_t(best) + 1);
    }
}

Rect InkBands::bounds() const {
    Rect r;
    for (auto& b : bands_) r = r.united(Rect::of(b.x0, b.y, b.x1 - b.x0, b.height));
    return r;
}

void InkBands::addOpaque(Occlusion& occlusion, int32_t layer, int32_t x, int32_t y) const {
    for (auto& b : bands_)
        if (b.opaque1 > b.opaque0)
            occlusion.addOpaque(layer, {x + b.opaque0, y + b.y, x + b.opaque1, y + b.y + b.height});
}

void InkBands::paint(cairo_t* target, cairo_surface_t* surface, double x, double y, double alpha,
                     const Occlusion* occlusion, int32_t layer) const {
    if (bands_.empty()) return;
    cairo_save(target);
    cairo_identity_matrix(target);
    cairo_set_source_surface(target, surface, x, y);
    bool any = false;
    auto rect = [&](const Occlusion::Box& r) {
        cairo_rectangle(target, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        any = true;
    };
    const bool occluded = occlusion && occlusion->coversAny(layer);
    auto box = [&](int32_t x0, int32_t x1, const Band& b) {
        if (x1 <= x0) return;
        const Occlusion::Box r{int32_t(x) + x0, int32_t(y) + b.y, int32_t(x) + x1,
                               int32_t(y) + b.y + b.height};
        if (occluded)
            occlusion->visible(layer, r, rect);
        else
            rect(r);
    };
    auto fill = [&] {
        if (any) cairo_fill(target);
        any = false;
    };
    if (alpha >= 1) {
        // Opaque spans replace what is below: a copy, not a blend.
        cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
        for (auto& b : bands_) box(b.opaque0, b.opaque1, b);
        fill();
        cairo_set_operator(target, CAIRO_OPERATOR_OVER);
        for (auto& b : bands_) {
            box(b.x0, b.opaque0, b);
            box(b.opaque1, b.x1, b);
        }
        fill();
    } else {
        for (auto& b : bands_) box(b.x0, b.x1, b);
        if (!any) return cairo_restore(target);
        cairo_clip(target);
        cairo_paint_with_alpha(target, alpha);
    }
    cairo_restore(target);
}

}  // namespace engine
