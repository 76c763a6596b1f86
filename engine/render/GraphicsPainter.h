#pragma once
#include <cairo.h>

#include "engine/display/Graphics.h"

namespace engine {

// Plays a Shape's drawing commands into Cairo, in the context's current user space: even-odd
// fills (as hit tests count), solid and gradient paints, strokes with round joins and caps.
class GraphicsPainter {
  public:
    static void paint(cairo_t* cr, const Graphics& g, double alpha);

  private:
    static void addPath(cairo_t* cr, const std::vector<PathOp>& path);
    static void setPaint(cairo_t* cr, const Paint& p, double alpha);
};

}  // namespace engine
