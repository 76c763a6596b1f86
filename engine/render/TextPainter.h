#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "engine/display/TextField.h"
#include "engine/render/FontSet.h"

namespace engine {

// Lays a text field's text out in its box and draws it: aligned left, centred or right, the
// lines centred as a block from top to bottom, an optional outline under the glyphs. Unhinted,
// so the layout is the same at every scale and in a cached layer as on the screen.
class TextPainter {
public:
    explicit TextPainter(FontSet& fonts);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    void paint(cairo_t* cr, const TextField& field, double alpha);

private:
    std::vector<std::string> lines(cairo_t* cr, const TextField& field) const;
    void drawLine(cairo_t* cr, const std::string& line, double x, double baseline,
                  const TextFormat& f, double alpha) const;

    FontSet& fonts_;
    cairo_font_options_t* options_;
};

}  // namespace engine
