#pragma once
#include <cairo.h>

#include "engine/display/Graphics.h"

namespace engine {

// Plays a Shape's drawing commands into Cairo, in the context's current user space: even-odd
// fills (as hit tests count), solid and gradient paints, strokes with round joins and caps.
// Subpaths that fall wholly outside the visible area are left out: a ground as long as the
// level is one shape of thousands of them, and Cairo would flatten and clip every one.
class GraphicsPainter {
public:
    // m maps the graphics' space to device space, where clip is the visible area.
    static void paint(cairo_t* cr, const Graphics& g, double alpha, const Matrix& m,
                      const Rect& clip);

private:
    // Adds the subpaths whose ink, reach (user units) around their points, meets the clip.
    static void addPath(cairo_t* cr, const std::vector<PathOp>& path, const Matrix& m,
                        const Rect& clip, double reach);
    static bool visible(const std::vector<PathOp>& path, size_t begin, size_t end, const Matrix& m,
                        const Rect& clip, double reach);
    static void addOps(cairo_t* cr, const std::vector<PathOp>& path, size_t begin, size_t end);
    static void setPaint(cairo_t* cr, const Paint& p, double alpha);
};

}  // namespace engine
