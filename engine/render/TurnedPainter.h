#pragma once
#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "engine/display/Geometry.h"

namespace engine {

// Paints premultiplied ARGB32 pixels turned and moved, bilinear, over an image target, straight
// into its memory: several times cheaper than a rotated image pattern in Cairo.
class TurnedPainter {
public:
    // `place` maps the source's pixel space (the surface's top left at 0, 0) to the target's
    // device space; only the source pixels within `ink` are read. False, having drawn nothing,
    // when the target is not an ARGB32 image or its clip is not a set of rectangles: Cairo then
    // has to do it.
    static bool paint(cairo_t* target, cairo_surface_t* source, const Matrix& place,
                      const Rect& ink, double alpha);

private:
    struct Image {
        unsigned char* data;
        int32_t width, height, stride;
    };
    struct Span {
        int32_t y, x0, x1;  // target pixels x0 <= x < x1 of row y
    };
    struct Walk {
        int32_t x, y, stepX, stepY;  // source point of the first pixel and the step a pixel, 16.16
    };
    struct Taps {
        const uint32_t* pixels;
        size_t rowStep;  // pixels a row
        int32_t inkX, inkY;
        uint32_t inkW, inkH;
        // A source pixel, transparent outside the ink.
        uint32_t at(int32_t x, int32_t y) const {
            if (uint32_t(x - inkX) >= inkW || uint32_t(y - inkY) >= inkH) return 0;
            return pixels[size_t(y) * rowStep + size_t(x)];
        }
    };
    template <bool Checked>
    static void paintRun(const Taps& taps, const Walk& w, int32_t k0, int32_t k1, uint32_t alpha,
                         uint32_t* out);
    static void paintSpan(const Image& src, const Image& dst, const Matrix& inverse, const Span& s,
                          uint32_t alpha, const Rect& ink);
};

}  // namespace engine
