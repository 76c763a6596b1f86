#include "engine/render/InkRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/ImageTarget.h"
#include "engine/render/PixelRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// A shorter opaque stretch is blended with its neighbours: a copy of its own costs more.
constexpr int32_t kMinCopy = 16;
// A shorter transparent gap between inks is blended over rather than stepped across.
constexpr int32_t kMinSkip = 8;
// An opaque stretch of one colour at least this long (half a tile's row) is filled, not copied:
// a fill only writes the frame, where a copy also reads the tile (a sky's rows, the ground's
// body), which on a large screen comes from memory rather than the caches. Shorter ones cost
// more as runs of their own than they save, measured.
constexpr int32_t kMinFill = 128;

bool opaque(uint32_t pixel) { return pixel >= 0xFF000000u; }

// Where stretches of a row end, scanning from x: whole groups of four pixels are tested at once
// where the machine can. Freshly drawn tiles are scanned as they are made, 64 k pixels each.
constexpr uint32_t kAlpha = 0xFF000000u;

// The first pixel at or after x (or `end`) whose bits under `mask` are not `value`.
int32_t maskedEnd(const uint32_t* p, int32_t x, int32_t end, uint32_t mask, uint32_t value) {
#if defined(__SSE2__)
    const __m128i m = _mm_set1_epi32(int32_t(mask)), v = _mm_set1_epi32(int32_t(value));
    for (; x + 4 <= end; x += 4) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(q, m), v)) != 0xFFFF) break;
    }
#endif
    while (x < end && (p[x] & mask) == value) ++x;
    return x;
}

// All of a row's pixels or-ed together, and and-ed together.
void orAndRow(const uint32_t* p, int32_t width, uint32_t& any, uint32_t& all) {
    int32_t x = 0;
#if defined(__SSE2__)
    __m128i o = _mm_setzero_si128(), a = _mm_set1_epi32(-1);
    for (; x + 4 <= width; x += 4) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        o = _mm_or_si128(o, q);
        a = _mm_and_si128(a, q);
    }
    o = _mm_or_si128(o, _mm_shuffle_epi32(o, 0x4E));
    o = _mm_or_si128(o, _mm_shuffle_epi32(o, 0xB1));
    a = _mm_and_si128(a, _mm_shuffle_epi32(a, 0x4E));
    a = _mm_and_si128(a, _mm_shuffle_epi32(a, 0xB1));
    any = uint32_t(_mm_cvtsi128_si32(o));
    all = uint32_t(_mm_cvtsi128_si32(a));
#endif
    for (; x < width; ++x) {
        any |= p[x];
        all &= p[x];
    }
}

// The first pixel at or after x (or `end`) that is clear or opaque.
int32_t partEnd(const uint32_t* p, int32_t x, int32_t end) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int32_t(kAlpha));
    for (; x + 4 <= end; x += 4) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        const __m128i out =
            _mm_or_si128(_mm_cmpeq_epi32(q, zero), _mm_cmpeq_epi32(_mm_and_si128(q, alpha), alpha));
        if (_mm_movemask_epi8(out) != 0) break;
    }
#endif
    while (x < end && p[x] != 0 && !opaque(p[x])) ++x;
    return x;
}

bool whole(double v) { return v == std::floor(v); }

}  // namespace

InkRuns InkRuns::of(cairo_surface_t* surface) {
    InkRuns ink;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return ink;
    const int32_t w = cairo_image_surface_get_width(surface);
    const int32_t h = cairo_image_surface_get_height(surface);
    const int32_t stride = cairo_image_surface_get_stride(surface);
    ink.rowStart_.reserve(size_t(h) + 1);
    ink.rowStart_.push_back(0);
    int32_t x0 = w, x1 = 0, y0 = h, y1 = 0;
    for (int32_t y = 0; y < h; ++y) {
        const size_t first = ink.runs_.size();
        ink.scanRow(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride)), w);
        if (ink.runs_.size() > first) {
            x0 = std::min(x0, ink.runs_[first].x0);
            x1 = std::max(x1, ink.runs_.back().x1);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
        ink.rowStart_.push_back(uint32_t(ink.runs_.size()));
    }
    if (!ink.runs_.empty()) ink.bounds_ = Rect::of(x0, y0, x1 - x0, y1 - y0);
    ink.findOpaqueBoxes();
    return ink;
}

void InkRuns::push(size_t rowFirst, int32_t x0, int32_t x1, bool isOpaque, uint32_t fill) {
    if (runs_.size() > rowFirst && runs_.back().x1 == x0 && runs_.back().opaque == isOpaque &&
        runs_.back().fill == fill)
        runs_.back().x1 = x1;
    else
        runs_.push_back(Run{x0, x1, isOpaque, fill});
}

void InkRuns::pushOpaque(size_t rowFirst, const uint32_t* p, int32_t x0, int32_t x1) {
    int32_t copyFrom = x0;
    for (int32_t x = x0; x < x1;) {
        const int32_t start = x;
        x = maskedEnd(p, x, x1, ~0u, p[start]);
        if (x - start < kMinFill) continue;
        if (start > copyFrom) push(rowFirst, copyFrom, start, true);
        push(rowFirst, start, x, true, p[start]);
        copyFrom = x;
    }
    if (x1 > copyFrom) push(rowFirst, copyFrom, x1, true);
}

void InkRuns::scanRow(const uint32_t* p, int32_t width) {
    const size_t first = runs_.size();
    auto push = [&](int32_t x0, int32_t x1, bool isOpaque) {
        if (isOpaque)
            pushOpaque(first, p, x0, x1);
        else
            this->push(first, x0, x1, false);
    };
    // Premultiplied: a transparent pixel is all zero.
    uint32_t any = 0, all = ~0u;
    orAndRow(p, width, any, all);
    if (any == 0) return;
    if (opaque(all)) return push(0, width, true);
    for (int32_t x = 0; x < width;) {
        const int32_t start = x;
        if (p[x] == 0) {
            x = maskedEnd(p, x, width, ~0u, 0);
            if (runs_.size() > first && x < width && x - start < kMinSkip) push(start, x, false);
        } else if (opaque(p[x])) {
            x = maskedEnd(p, x, width, kAlpha, kAlpha);
            push(start, x, x - start >= kMinCopy);
        } else {
            x = partEnd(p, x, width);
            push(start, x, false);
        }
    }
}

void InkRuns::findOpaqueBoxes() {
    Run box;
    int32_t start = 0;
    auto close = [&](int32_t end) {
        if (box.x1 > box.x0) opaqueBoxes_.push_back({box.x0, start, box.x1, end});
    };
    for (int32_t y = 0; y < height(); ++y) {
        Run widest, current;  // fills and copies side by side are one opaque stretch
        for (const Run* r = rowBegin(y); r != rowEnd(y); ++r) {
            if (!r->opaque) continue;
            if (r->x0 == current.x1 && current.x1 > current.x0)
                current.x1 = r->x1;
            else
                current = Run{r->x0, r->x1, true};
            if (current.x1 - current.x0 > widest.x1 - widest.x0) widest = current;
        }
        if (widest.x0 == box.x0 && widest.x1 == box.x1) continue;
        close(y);
        box = widest;
        start = y;
    }
    close(height());
}

void InkRuns::addOpaque(Occlusion& occlusion, int32_t layer, int32_t x, int32_t y) const {
    for (const Occlusion::Box& b : opaqueBoxes_)
        occlusion.addOpaque(layer, {x + b.x0, y + b.y0, x + b.x1, y + b.y1});
}

void InkRuns::paintRow(int32_t y, const uint32_t* in, uint32_t* out, int32_t shift, int32_t from,
                       int32_t to) const {
    for (const Run* r = rowBegin(y); r != rowEnd(y); ++r) {
        if (r->x0 >= to) break;
        const int32_t a = std::max(from, r->x0), b = std::min(to, r->x1);
        if (a >= b) continue;
        if (r->fill != 0)
            PixelRows::fill(out + (a + shift), b - a, r->fill);
        else if (r->opaque)
            std::memcpy(out + (a + shift), in + a, size_t(b - a) * 4);
        else
            PixelRows::over(in + a, out + (a + shift), b - a);
    }
}

void InkRuns::paint(cairo_t* target, const ImageTarget* image, cairo_surface_t* surface, int32_t x,
                    int32_t y, double alpha, const Occlusion* occlusion, int32_t layer) const {
    if (empty()) return;
    const bool direct = image && alpha >= 1 && whole(image->offsetX) && whole(image->offsetY) &&
                        std::all_of(image->clips.begin(), image->clips.end(), [](const Rect& c) {
                            return whole(c.x) && whole(c.y) && whole(c.width) && whole(c.height);
                        });
    if (!direct) return paintWithCairo(target, surface, x, y, alpha);
    const auto ox = int32_t(image->offsetX), oy = int32_t(image->offsetY);
    const auto* src = cairo_image_surface_get_data(surface);
    const int32_t srcStride = cairo_image_surface_get_stride(surface);
    const Occlusion::Run* cover = occlusion ? occlusion->coverRows(layer) : nullptr;
    const int32_t coveredRows = cover ? occlusion->height() : 0;
    const Rect ink = Rect::of(bounds_.x + x, bounds_.y + y, bounds_.width, bounds_.height);
    for (const Rect& c : image->clips) {
        // Device pixels of the clip, the ink and the target's memory, all at once.
        const int32_t x0 = std::max({int32_t(c.x), int32_t(ink.x), -ox});
        const int32_t x1 = std::min({int32_t(c.right()), int32_t(ink.right()), image->width - ox});
        const int32_t y0 = std::max({int32_t(c.y), int32_t(ink.y), -oy});
        const int32_t y1 =
            std::min({int32_t(c.bottom()), int32_t(ink.bottom()), image->height - oy});
        if (x0 >= x1) continue;
        for (int32_t dy = y0; dy < y1; ++dy) {
            const auto* in =
                reinterpret_cast<const uint32_t*>(src + size_t(dy - y) * size_t(srcStride));
            uint32_t* out = image->row(dy + oy);
            const int32_t shift = x + ox;
            Occlusion::Run hid = dy >= 0 && dy < coveredRows ? cover[dy] : Occlusion::Run{};
            if (hid.x1 <= hid.x0 || hid.x1 <= x0 || hid.x0 >= x1) {
                paintRow(dy - y, in, out, shift, x0 - x, x1 - x);
                continue;
            }
            if (hid.x0 > x0) paintRow(dy - y, in, out, shift, x0 - x, hid.x0 - x);
            if (hid.x1 < x1) paintRow(dy - y, in, out, shift, hid.x1 - x, x1 - x);
        }
    }
}

void InkRuns::paintWithCairo(cairo_t* target, cairo_surface_t* surface, int32_t x, int32_t y,
                             double alpha) const {
    // Over the ink's extent: where the surface is clear, OVER leaves the target as it was.
    cairo_save(target);
    cairo_identity_matrix(target);
    cairo_set_source_surface(target, surface, x, y);
    cairo_rectangle(target, x + bounds_.x, y + bounds_.y, bounds_.width, bounds_.height);
    cairo_clip(target);
    cairo_paint_with_alpha(target, std::min(1.0, alpha));
    cairo_restore(target);
}

}  // namespace engine
