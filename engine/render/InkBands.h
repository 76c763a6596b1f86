#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/render/Occlusion.h"

namespace engine {

// Where a layer's pixels hold ink, found once when they are made: runs of rows, each with the
// span that is wholly opaque there (copied when painted, which is twice as fast as blending)
// and the ink on either side of it (blended). Transparent rows and sides are not painted.
class InkBands {
public:
    struct Band {
        int32_t y = 0, height = 0;
        int32_t x0 = 0, x1 = 0;            // ink
        int32_t opaque0 = 0, opaque1 = 0;  // within it, wholly opaque; empty when equal
        int64_t opaqueGivenUp = 0;  // opaque pixels blended all the same, the price of joining rows
    };

    static constexpr size_t kMaxBands = 32;

    static InkBands of(cairo_surface_t* surface);

    bool empty() const { return bands_.empty(); }
    const std::vector<Band>& bands() const { return bands_; }
    // The ink's extent in surface pixels; invalid when there is none.
    Rect bounds() const;

    // Paints the surface with its top left at whole pixel (x, y) of the target's device space;
    // given an occlusion and the layer's number there, it skips what later layers cover.
    void paint(cairo_t* target, cairo_surface_t* surface, double x, double y, double alpha,
               const Occlusion* occlusion = nullptr, int32_t layer = -1) const;
    // The device boxes it paints wholly opaque with its top left at whole pixel (x, y).
    void addOpaque(Occlusion& occlusion, int32_t layer, int32_t x, int32_t y) const;

private:
    static Band scanRow(const uint32_t* row, int32_t width, int32_t y);
    void add(const Band& row);
    void limit();

    std::vector<Band> bands_;
};

}  // namespace engine
