#include "engine/render/TurnedPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

#if defined(__SSE2__)

// Bilinear blend of two rows of two taps (left pixel in the low half), weights out of 256,
// faded by alpha (out of 256) and put over dst: premultiplied, channels in 16-bit lanes.
uint32_t blendOver(uint64_t top, uint64_t bottom, uint32_t wx, uint32_t wy, uint32_t alpha,
                   uint32_t dst) {
    const __m128i zero = _mm_setzero_si128();
    __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&top)), zero);
    __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bottom)), zero);
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(int16_t(256 - wy))),
                              _mm_mullo_epi16(b, _mm_set1_epi16(int16_t(wy))));
    v = _mm_srli_epi16(v, 8);
    int16_t l = int16_t(256 - wx), r = int16_t(wx);
    v = _mm_mullo_epi16(v, _mm_set_epi16(r, r, r, r, l, l, l, l));
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), 8);
    if (alpha < 256) v = _mm_srli_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(int16_t(alpha))), 8);
    uint32_t sa = uint32_t(_mm_extract_epi16(v, 3));
    if (sa != 255) {
        // dst * (255 - sa) / 255, rounded, plus the source.
        __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(dst)), zero);
        d = _mm_add_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(int16_t(255 - sa))),
                          _mm_set1_epi16(128));
        d = _mm_srli_epi16(_mm_add_epi16(d, _mm_srli_epi16(d, 8)), 8);
        v = _mm_adds_epu16(v, d);
    }
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero)));
}

#else

constexpr uint32_t kRB = 0x00FF00FF;

// Two 8-bit channels at once (red and blue, or alpha and green, 16 bits apart).
uint32_t lerpPair(uint32_t a, uint32_t b, uint32_t w) {
    return ((a * (256 - w) + b * w) >> 8) & kRB;
}

uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w) {
    return lerpPair(a & kRB, b & kRB, w) | lerpPair((a >> 8) & kRB, (b >> 8) & kRB, w) << 8;
}

// x * a / 255 on both channels of the pair, rounded.
uint32_t mulPair(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 0x00800080;
    return ((t + ((t >> 8) & kRB)) >> 8) & kRB;
}

uint32_t addPairSaturated(uint32_t a, uint32_t b) {
    uint32_t t = a + b;
    t |= 0x01000100 - ((t >> 8) & 0x00010001);
    return t & kRB;
}

// The same as above, a pixel at a time without vector instructions.
uint32_t blendOver(uint64_t top, uint64_t bottom, uint32_t wx, uint32_t wy, uint32_t alpha,
                   uint32_t dst) {
    uint32_t p = lerpPixel(lerpPixel(uint32_t(top), uint32_t(bottom), wy),
                           lerpPixel(uint32_t(top >> 32), uint32_t(bottom >> 32), wy), wx);
    if (alpha < 256) p = lerpPair(0, p & kRB, alpha) | lerpPair(0, (p >> 8) & kRB, alpha) << 8;
    uint32_t inverse = 255 - (p >> 24);
    if (inverse == 0) return p;
    uint32_t rb = addPairSaturated(p & kRB, mulPair(dst & kRB, inverse));
    uint32_t ag = addPairSaturated((p >> 8) & kRB, mulPair((dst >> 8) & kRB, inverse));
    return rb | ag << 8;
}

#endif

bool opaque(uint32_t pixel) { return pixel >> 24 == 0xFF; }

// Device-space rectangles the target may be drawn in; false when the clip is not rectangles.
bool clipRects(cairo_t* cr, std::vector<Rect>& out) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool ok = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; ok && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        out.push_back(Rect::of(r.x, r.y, r.width, r.height));
    }
    cairo_rectangle_list_destroy(list);
    return ok;
}

// The whole pixels [lo, hi) of a row whose centres' source coordinate a + x * step falls
// strictly between low and high; the whole row when step is 0 and a is inside.
bool clampRun(double a, double step, double low, double high, double& lo, double& hi) {
    if (std::abs(step) < 1e-12) return a > low && a < high;
    double u = (low - a) / step, v = (high - a) / step;
    if (u > v) std::swap(u, v);
    lo = std::max(lo, std::floor(u));
    hi = std::min(hi, std::ceil(v) + 1);
    return lo < hi;
}

}  // namespace

bool TurnedPainter::paint(cairo_t* target, cairo_surface_t* source, const Matrix& place,
                          const Rect& ink, double alpha) {
    cairo_surface_t* surface = cairo_get_group_target(target);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32)
        return false;
    std::vector<Rect> clips;
    if (!clipRects(target, clips)) return false;
    cairo_surface_flush(surface);
    double offX = 0, offY = 0;  // target pixel = device point + offset
    cairo_surface_get_device_offset(surface, &offX, &offY);
    Image dst{cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
              cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
    Image src{cairo_image_surface_get_data(source), cairo_image_surface_get_width(source),
              cairo_image_surface_get_height(source), cairo_image_surface_get_stride(source)};
    if (!dst.data || !src.data) return false;

    // In target pixels from here on: the source's pixel space maps there by `toPixels`.
    Matrix toPixels = Matrix{1, 0, 0, 1, offX, offY} * place;
    Matrix inverse = toPixels.inverted();
    Rect reach = toPixels.applyRect(Rect::of(ink.x - 1, ink.y - 1, ink.width + 2, ink.height + 2));
    uint32_t a256 = uint32_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    for (const Rect& c : clips) {
        double x0 = std::max({reach.x, c.x + offX, 0.0});
        double x1 = std::min({reach.right(), c.right() + offX, double(dst.width)});
        int32_t y0 = int32_t(std::max({std::floor(reach.y), c.y + offY, 0.0}));
        int32_t y1 =
            int32_t(std::min({std::ceil(reach.bottom()), c.bottom() + offY, double(dst.height)}));
        for (int32_t y = y0; y < y1; ++y) {
            // Source coordinates of this row's pixel centres, less half a pixel: the taps of
            // bilinear sampling are the four pixels around that point.
            double sx = inverse.a * 0.5 + inverse.c * (y + 0.5) + inverse.tx - 0.5;
            double sy = inverse.b * 0.5 + inverse.d * (y + 0.5) + inverse.ty - 0.5;
            double lo = std::floor(x0), hi = std::ceil(x1);
            if (!clampRun(sx, inverse.a, ink.x - 1, ink.right(), lo, hi) ||
                !clampRun(sy, inverse.b, ink.y - 1, ink.bottom(), lo, hi))
                continue;
            paintSpan(src, dst, inverse, Span{y, int32_t(lo), int32_t(hi)}, a256,
                      Rect::of(ink.x, ink.y, ink.width, ink.height));
        }
    }
    cairo_surface_mark_dirty(surface);
    return true;
}

void TurnedPainter::paintSpan(const Image& src, const Image& dst, const Matrix& inverse,
                              const Span& s, uint32_t alpha, const Rect& ink) {
    constexpr double kOne = 65536;
    double fx = (inverse.a * (s.x0 + 0.5) + inverse.c * (s.y + 0.5) + inverse.tx - 0.5) * kOne;
    double fy = (inverse.b * (s.x0 + 0.5) + inverse.d * (s.y + 0.5) + inverse.ty - 0.5) * kOne;
    int32_t px = int32_t(std::lround(fx)), py = int32_t(std::lround(fy));
    int32_t stepX = int32_t(std::lround(inverse.a * kOne)),
            stepY = int32_t(std::lround(inverse.b * kOne));
    int32_t inkX = int32_t(ink.x), inkY = int32_t(ink.y);
    uint32_t inkW = uint32_t(ink.width), inkH = uint32_t(ink.height);
    size_t rowStep = size_t(src.stride) / 4;
    auto* pixels = reinterpret_cast<const uint32_t*>(src.data);
    auto fetch = [&](int32_t x, int32_t y) -> uint32_t {
        if (uint32_t(x - inkX) >= inkW || uint32_t(y - inkY) >= inkH) return 0;
        return pixels[size_t(y) * rowStep + size_t(x)];
    };
    auto* out = reinterpret_cast<uint32_t*>(dst.data + size_t(s.y) * size_t(dst.stride));
    for (int32_t x = s.x0; x < s.x1; ++x, px += stepX, py += stepY) {
        int32_t ix = px >> 16, iy = py >> 16;
        uint64_t top, bottom;  // the taps, left ones in the low half
        if (uint32_t(ix - inkX) < inkW - 1 && uint32_t(iy - inkY) < inkH - 1) {
            const uint32_t* q = pixels + size_t(iy) * rowStep + size_t(ix);
            std::memcpy(&top, q, sizeof top);
            std::memcpy(&bottom, q + rowStep, sizeof bottom);
        } else {
            top = fetch(ix, iy) | uint64_t(fetch(ix + 1, iy)) << 32;
            bottom = fetch(ix, iy + 1) | uint64_t(fetch(ix + 1, iy + 1)) << 32;
        }
        if ((top | bottom) == 0) continue;
        uint32_t flat = uint32_t(top);
        if (alpha == 256 && opaque(flat) && top == bottom && flat == uint32_t(top >> 32)) {
            // Inside an opaque fill all four taps agree: nothing to blend.
            out[x] = flat;
            continue;
        }
        out[x] = blendOver(top, bottom, uint32_t(px >> 8) & 0xFF, uint32_t(py >> 8) & 0xFF, alpha,
                           out[x]);
    }
}

}  // namespace engine
