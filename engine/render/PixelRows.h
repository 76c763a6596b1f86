#pragma once
#include <cstdint>

namespace engine {

// Rows of premultiplied ARGB32 pixels written straight into memory, four at a time where the
// machine has vector instructions.
class PixelRows {
public:
    // n pixels of src over dst, exactly as Cairo's OVER would put them: each channel of dst
    // times the source's inverse alpha, divided by 255 with rounding, plus the source,
    // saturated.
    static void over(const uint32_t* src, uint32_t* dst, int32_t n);
    // n pixels of one colour.
    static void fill(uint32_t* out, int32_t n, uint32_t color);
};

}  // namespace engine
