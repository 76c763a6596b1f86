#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/render/Occlusion.h"

namespace engine {

class ImageTarget;

// Where a layer's pixels hold ink, found once when they are made: each row's runs of ink, a
// run either wholly opaque (copied when painted, or filled where it is all one colour) or not
// (blended); the transparent stretches between them are not painted at all. Painting writes the
// target's memory itself, with the arithmetic of Cairo's OVER, so the pixels come out as Cairo
// would make them.
class InkRuns {
public:
    struct Run {
        int32_t x0 = 0, x1 = 0;  // surface pixels x0 <= x < x1 of the row
        bool opaque = false;
        uint32_t fill = 0;  // an opaque run all of this colour; 0 for one to copy or blend
    };

    static InkRuns of(cairo_surface_t* surface);

    bool empty() const { return runs_.empty(); }
    int32_t height() const { return int32_t(rowStart_.empty() ? 0 : rowStart_.size() - 1); }
    const Run* rowBegin(int32_t y) const { return runs_.data() + rowStart_[size_t(y)]; }
    const Run* rowEnd(int32_t y) const { return runs_.data() + rowStart_[size_t(y) + 1]; }
    // The ink's extent in surface pixels; invalid when there is none.
    Rect bounds() const { return bounds_; }

    // Paints the surface with its top left at whole pixel (x, y) of the target's device space;
    // given an occlusion and the layer's number there, it skips what later layers cover.
    // `image` is the target's memory, when it could be had (ImageTarget::of); else Cairo paints.
    void paint(cairo_t* target, const ImageTarget* image, cairo_surface_t* surface, int32_t x,
               int32_t y, double alpha, const Occlusion* occlusion = nullptr,
               int32_t layer = -1) const;
    // The device boxes it paints wholly opaque with its top left at whole pixel (x, y).
    void addOpaque(Occlusion& occlusion, int32_t layer, int32_t x, int32_t y) const;

private:
    void scanRow(const uint32_t* row, int32_t width);
    // Adds a run to the row whose runs start at rowFirst, joined to the last one if alike.
    void push(size_t rowFirst, int32_t x0, int32_t x1, bool isOpaque, uint32_t fill = 0);
    // An opaque stretch of row p: long stretches of one colour as fills, the rest as copies.
    void pushOpaque(size_t rowFirst, const uint32_t* p, int32_t x0, int32_t x1);
    void findOpaqueBoxes();
    // Row y of the surface, its pixels [from, to), over the target's row `out`, where surface
    // pixel x lands at out[x + shift].
    void paintRow(int32_t y, const uint32_t* in, uint32_t* out, int32_t shift, int32_t from,
                  int32_t to) const;
    void paintWithCairo(cairo_t* target, cairo_surface_t* surface, int32_t x, int32_t y,
                        double alpha) const;

    std::vector<Run> runs_;
    std::vector<uint32_t> rowStart_;           // row y's runs are [rowStart_[y], rowStart_[y + 1])
    std::vector<Occlusion::Box> opaqueBoxes_;  // each row's widest opaque run, rows joined
    Rect bounds_;
};

}  // namespace engine
