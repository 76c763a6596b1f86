/*
 * Blends and fills rows of premultiplied pixels, with SSE2 code where the compiler targets it and
 * plain C++ elsewhere. PixelRows::over hands a row to the widest path first: groups of eight with
 * AVX2, then groups of four, then single pixels, each starting where the one before stopped. The
 * paths round alike, so a pixel's result does not depend on its place in the row or on the
 * machine.
 */
#include "engine/render/PixelRows.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

#if defined(__SSE2__)

namespace {

// Four pixels of source over four of destination.
inline __m128i over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80), spread = _mm_set1_epi16(0x101);
    const __m128i full = _mm_set1_epi16(0xFF);
    // Each pixel's inverse alpha in its four 16-bit lanes.
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    // Shuffle 0xFF copies lane 3 of each pixel, its alpha, into all four lanes; the exclusive or
    // with 0xFF then gives 255 - alpha.
    const __m128i ilo =
        _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF), full);
    const __m128i ihi =
        _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF), full);
    // (x * a + 0x80) * 0x101 >> 16 is x * a / 255 rounded.
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    // For x = 200 and inverse alpha 127: 25400 + 128 = 25528, times 257, high 16 bits = 100, where
    // 25400 / 255 is 99.6. The largest sum, 255 * 255 + 128 = 65153, still fits in 16 bits.
    dlo = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(dlo, ilo), half), spread);
    dhi = _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(dhi, ihi), half), spread);
    return _mm_adds_epu8(s, _mm_packus_epi16(dlo, dhi));
}

// The pixels of whole groups of four; how many that is.
int32_t overFours(const uint32_t* src, uint32_t* dst, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // The whole pixel is tested, not just its alpha: a pixel of alpha 0 with colour in it
        // still adds to the destination. Groups that are all zero or all opaque skip reading the
        // destination; mixed groups get the same result from the full sum.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), over4(s, d));
    }
    return i;
}

uint32_t overPixel(uint32_t s, uint32_t d) {
    // The same arithmetic as a group of four, with the other three pixels zero, so the end of a
    // row matches the rest.
    return uint32_t(
        _mm_cvtsi128_si32(over4(_mm_cvtsi32_si128(int32_t(s)), _mm_cvtsi32_si128(int32_t(d)))));
}

#if defined(VM_AVX2_PATHS)

// Where the machine has AVX2, eight pixels at a time: over4's steps in each 128-bit half, so
// the pixels come out the same.
__attribute__((target("avx2"))) int32_t overEights(const uint32_t* src, uint32_t* dst, int32_t n) {
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i half = _mm256_set1_epi16(0x80), spread = _mm256_set1_epi16(0x101);
    const __m256i full = _mm256_set1_epi16(0xFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, s)) continue;
        // All 32 mask bits set reads as -1 in a signed int.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), alpha)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        const __m256i ilo =
            _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF), full);
        const __m256i ihi =
            _mm256_xor_si256(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF), full);
        // Unpacking and packing both work within each 128-bit half, so the pixels come back in
        // their own order with no permute.
        __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
        dlo = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(dlo, ilo), half), spread);
        dhi = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(dhi, ihi), half), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_adds_epu8(s, _mm256_packus_epi16(dlo, dhi)));
    }
    return i;
}

#endif

}  // namespace

void PixelRows::fill(uint32_t* out, int32_t n, uint32_t color) {
    const __m128i v = _mm_set1_epi32(int32_t(color));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        for (int32_t k = 0; k < 16; k += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k), v);
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    for (; i < n; ++i) out[i] = color;
}

#else

namespace {

// Premultiplied source over destination, as Cairo (pixman) does it: each channel of the
// destination times the source's inverse alpha, divided by 255 with rounding, plus the source,
// saturated.
uint32_t overPixel(uint32_t s, uint32_t d) {
    const uint32_t inverse = 255 - (s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t t = ((d >> shift) & 0xFF) * inverse + 0x80;
        // Equal to t * 257 >> 16, the vector form: 25528 + 99 = 25627, and 25627 >> 8 = 100.
        t = (t + (t >> 8)) >> 8;
        out |= std::min<uint32_t>(255, ((s >> shift) & 0xFF) + t) << shift;
    }
    return out;
}

}  // namespace

void PixelRows::fill(uint32_t* out, int32_t n, uint32_t color) { std::fill(out, out + n, color); }

#endif

void PixelRows::over(const uint32_t* src, uint32_t* dst, int32_t n) {
    int32_t i = 0;
#if defined(VM_AVX2_PATHS)
    // overEights is compiled for AVX2 whatever the rest of the build targets, so it may run only
    // after this check. For n = 15 it does 8 pixels, overFours 4 and the loop 3.
    if (n >= 8 && Avx2::present()) i = overEights(src, dst, n);
#endif
#if defined(__SSE2__)
    i += overFours(src + i, dst + i, n - i);
#endif
    for (; i < n; ++i) {
        const uint32_t s = src[i];
        if (s == 0) continue;
        dst[i] = s >= 0xFF000000u ? s : overPixel(s, dst[i]);
    }
}

}  // namespace engine
