#include "engine/render/TurnedPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/render/Avx2.h"
#include "engine/render/ImageTarget.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

#if defined(__SSE2__)

// Bilinear blend of two rows of two taps (left pixel in the low half), weights out of 256,
// faded by alpha (out of 256) and put over dst: premultiplied, channels in 16-bit lanes.
inline __attribute__((always_inline)) uint32_t blendOver(uint64_t top, uint64_t bottom, uint32_t wx,
                                                         uint32_t wy, uint32_t alpha,
                                                         uint32_t dst) {
    const __m128i zero = _mm_setzero_si128();
    __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&top)), zero);
    __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bottom)), zero);
    const __m128i full = _mm_set1_epi16(256);
    // Both weights in one broadcast: wy in the even lanes, wx in the odd ones.
    const __m128i w = _mm_shuffle_epi32(_mm_cvtsi32_si128(int32_t(wy | wx << 16)), 0);
    const __m128i wyv = _mm_shufflelo_epi16(_mm_shufflehi_epi16(w, 0xA0), 0xA0);
    __m128i v =
        _mm_add_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(full, wyv)), _mm_mullo_epi16(b, wyv));
    v = _mm_srli_epi16(v, 8);
    const __m128i wxv = _mm_shufflelo_epi16(_mm_shufflehi_epi16(w, 0xF5), 0xF5);
    v = _mm_mullo_epi16(v, _mm_unpacklo_epi64(_mm_sub_epi16(full, wxv), wxv));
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
inline __attribute__((always_inline)) uint32_t blendOver(uint64_t top, uint64_t bottom, uint32_t wx,
                                                         uint32_t wy, uint32_t alpha,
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

// Steps k of a fixed-point walk p + k * step (16 fraction bits) whose whole part lies in
// [low >> 16, highWhole): [k0, k1) narrowed to them.
void insideRun(int64_t p, int64_t step, int64_t low, int64_t highWhole, int32_t& k0, int32_t& k1) {
    const int64_t high = highWhole << 16;  // p + k * step < high
    auto floorDiv = [](int64_t a, int64_t b) {
        return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
    };
    if (step == 0) {
        if (p < low || p >= high) k1 = k0;
        return;
    }
    int64_t first, last;  // the first and the last k inside
    if (step > 0) {
        first = -floorDiv(p - low, step);
        last = floorDiv(high - 1 - p, step);
    } else {
        first = -floorDiv(high - 1 - p, -step);
        last = floorDiv(p - low, -step);
    }
    k0 = int32_t(std::clamp<int64_t>(first, k0, k1));
    k1 = int32_t(std::clamp<int64_t>(last + 1, k0, k1));
}

#if defined(VM_AVX2_PATHS)

// Where the machine has AVX2, two pixels at a time: each 128-bit half does for its pixel what
// blendOver does, step by step, so the pixels come out the same. A pixel whose taps are all
// clear comes out as the target was, and one inside an opaque fill as the fill: the arithmetic
// gives both exactly, so neither needs a branch of its own.
__attribute__((target("avx2"))) int32_t blendPairs(const uint32_t* pixels, size_t rowStep,
                                                   int32_t px, int32_t py, int32_t stepX,
                                                   int32_t stepY, int32_t n, uint32_t alpha,
                                                   uint32_t* out) {
    const __m256i full = _mm256_set1_epi16(256), max = _mm256_set1_epi16(255);
    const __m256i half = _mm256_set1_epi16(128), fade = _mm256_set1_epi16(int16_t(alpha));
    int32_t k = 0;
    for (; k + 2 <= n; k += 2, px += 2 * stepX, py += 2 * stepY) {
        uint64_t ta, ba, tb, bb;
        const uint32_t* qa = pixels + size_t(py >> 16) * rowStep + size_t(px >> 16);
        const uint32_t* qb =
            pixels + size_t((py + stepY) >> 16) * rowStep + size_t((px + stepX) >> 16);
        std::memcpy(&ta, qa, sizeof ta);
        std::memcpy(&ba, qa + rowStep, sizeof ba);
        std::memcpy(&tb, qb, sizeof tb);
        std::memcpy(&bb, qb + rowStep, sizeof bb);
        if ((ta | ba | tb | bb) == 0) continue;
        const __m256i t = _mm256_cvtepu8_epi16(_mm_set_epi64x(int64_t(tb), int64_t(ta)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_set_epi64x(int64_t(bb), int64_t(ba)));
        // Each pixel's weights in its own half.
        const __m256i wy = _mm256_set_m128i(_mm_set1_epi16(int16_t(((py + stepY) >> 8) & 0xFF)),
                                            _mm_set1_epi16(int16_t((py >> 8) & 0xFF)));
        __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(t, _mm256_sub_epi16(full, wy)),
                                     _mm256_mullo_epi16(b, wy));
        v = _mm256_srli_epi16(v, 8);
        const __m256i wx = _mm256_set_m128i(_mm_set1_epi16(int16_t(((px + stepX) >> 8) & 0xFF)),
                                            _mm_set1_epi16(int16_t((px >> 8) & 0xFF)));
        v = _mm256_mullo_epi16(v, _mm256_unpacklo_epi64(_mm256_sub_epi16(full, wx), wx));
        v = _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_si256(v, 8)), 8);
        if (alpha < 256) v = _mm256_srli_epi16(_mm256_mullo_epi16(v, fade), 8);
        const __m256i inverse = _mm256_sub_epi16(max, _mm256_shufflelo_epi16(v, 0xFF));
        __m256i d = _mm256_cvtepu8_epi16(_mm_set_epi64x(int64_t(out[k + 1]), int64_t(out[k])));
        d = _mm256_add_epi16(_mm256_mullo_epi16(d, inverse), half);
        d = _mm256_srli_epi16(_mm256_add_epi16(d, _mm256_srli_epi16(d, 8)), 8);
        const __m256i r = _mm256_packus_epi16(_mm256_adds_epu16(v, d), _mm256_setzero_si256());
        out[k] = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(r)));
        out[k + 1] = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(r, 1)));
    }
    return k;
}

#endif

}  // namespace

// The four taps of each pixel of a run of target pixels [k0, k1) and their blend over it;
// `Checked` reads taps outside the ink as transparent.
template <bool Checked>
void TurnedPainter::paintRun(const Taps& taps, const Walk& w, int32_t k0, int32_t k1,
                             uint32_t alpha, uint32_t* out) {
    int32_t px = w.x + k0 * w.stepX, py = w.y + k0 * w.stepY;
    const size_t rowStep = taps.rowStep;
#if defined(VM_AVX2_PATHS)
    // Where no tap needs a check, the bulk of a turned layer's pixels.
    if (!Checked && k1 > k0 && Avx2::present()) {
        const int32_t done =
            blendPairs(taps.pixels, rowStep, px, py, w.stepX, w.stepY, k1 - k0, alpha, out + k0);
        k0 += done;
        px += done * w.stepX;
        py += done * w.stepY;
    }
#endif
    for (int32_t k = k0; k < k1; ++k, px += w.stepX, py += w.stepY) {
        int32_t ix = px >> 16, iy = py >> 16;
        uint64_t top, bottom;  // the taps, left ones in the low half
        if (!Checked || (uint32_t(ix - taps.inkX) < taps.inkW - 1 &&
                         uint32_t(iy - taps.inkY) < taps.inkH - 1)) {
            const uint32_t* q = taps.pixels + size_t(iy) * rowStep + size_t(ix);
            std::memcpy(&top, q, sizeof top);
            std::memcpy(&bottom, q + rowStep, sizeof bottom);
        } else {
            top = taps.at(ix, iy) | uint64_t(taps.at(ix + 1, iy)) << 32;
            bottom = taps.at(ix, iy + 1) | uint64_t(taps.at(ix + 1, iy + 1)) << 32;
        }
        if ((top | bottom) == 0) continue;
        uint32_t flat = uint32_t(top);
        if (alpha == 256 && opaque(flat) && top == bottom && flat == uint32_t(top >> 32)) {
            // Inside an opaque fill all four taps agree: nothing to blend.
            out[k] = flat;
            continue;
        }
        out[k] = blendOver(top, bottom, uint32_t(px >> 8) & 0xFF, uint32_t(py >> 8) & 0xFF, alpha,
                           out[k]);
    }
}

bool TurnedPainter::paint(cairo_t* target, cairo_surface_t* source, const Matrix& place,
                          const Rect& ink, double alpha) {
    if (cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32) return false;
    ImageTarget image;
    if (!ImageTarget::of(target, image)) return false;
    const double offX = image.offsetX, offY = image.offsetY;
    Image dst{image.data, image.width, image.height, image.stride};
    Image src{cairo_image_surface_get_data(source), cairo_image_surface_get_width(source),
              cairo_image_surface_get_height(source), cairo_image_surface_get_stride(source)};
    if (!src.data) return false;

    // In target pixels from here on: the source's pixel space maps there by `toPixels`.
    Matrix toPixels = Matrix{1, 0, 0, 1, offX, offY} * place;
    Matrix inverse = toPixels.inverted();
    Rect reach = toPixels.applyRect(Rect::of(ink.x - 1, ink.y - 1, ink.width + 2, ink.height + 2));
    uint32_t a256 = uint32_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
    for (const Rect& c : image.clips) {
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
    image.written();
    return true;
}

void TurnedPainter::paintSpan(const Image& src, const Image& dst, const Matrix& inverse,
                              const Span& s, uint32_t alpha, const Rect& ink) {
    constexpr double kOne = 65536;
    double fx = (inverse.a * (s.x0 + 0.5) + inverse.c * (s.y + 0.5) + inverse.tx - 0.5) * kOne;
    double fy = (inverse.b * (s.x0 + 0.5) + inverse.d * (s.y + 0.5) + inverse.ty - 0.5) * kOne;
    const Walk w{int32_t(std::lround(fx)), int32_t(std::lround(fy)),
                 int32_t(std::lround(inverse.a * kOne)), int32_t(std::lround(inverse.b * kOne))};
    const Taps taps{reinterpret_cast<const uint32_t*>(src.data),
                    size_t(src.stride) / 4,
                    int32_t(ink.x),
                    int32_t(ink.y),
                    uint32_t(ink.width),
                    uint32_t(ink.height)};
    auto* out = reinterpret_cast<uint32_t*>(dst.data + size_t(s.y) * size_t(dst.stride)) + s.x0;
    const int32_t n = s.x1 - s.x0;
    // Where all four taps lie inside the ink, no tap needs a bounds check.
    int32_t k0 = 0, k1 = n;
    insideRun(w.x, w.stepX, int64_t(taps.inkX) << 16, int64_t(taps.inkX) + taps.inkW - 1, k0, k1);
    insideRun(w.y, w.stepY, int64_t(taps.inkY) << 16, int64_t(taps.inkY) + taps.inkH - 1, k0, k1);
    if (k0 >= k1) k0 = k1 = n;
    paintRun<true>(taps, w, 0, k0, alpha, out);
    paintRun<false>(taps, w, k0, k1, alpha, out);
    paintRun<true>(taps, w, k1, n, alpha, out);
}

}  // namespace engine
