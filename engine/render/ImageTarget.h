#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/display/Geometry.h"

namespace engine {

// The memory behind a Cairo context that draws into an ARGB32 image (the frame, a tile, a
// group), so that painters can write its pixels themselves: where the device space lands in it
// and the device rectangles its clip leaves drawable.
class ImageTarget {
public:
    // False when the context's target is no ARGB32 image or its clip is not a set of
    // rectangles: Cairo then has to do the drawing. Flushes the target.
    static bool of(cairo_t* cr, ImageTarget& out);
    // Tells Cairo the pixels were written behind its back.
    void written() const;

    uint32_t* row(int32_t y) const {
        return reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    }

    cairo_surface_t* surface = nullptr;
    unsigned char* data = nullptr;
    int32_t width = 0, height = 0, stride = 0;
    double offsetX = 0, offsetY = 0;  // target pixel = device point + offset
    std::vector<Rect> clips;          // device space
};

}  // namespace engine
