/*
 * Paints one picture back to front on a single cairo surface and saves it as a PNG: sky, hills,
 * motif, the two texts, then the frame, each covering what came before. Every position and size is
 * a fraction of the width or height, so the layout holds at other picture sizes. The helpers share
 * the context's path, colour and line width; each builds a path, sets its colour, then fills or
 * strokes, which empties the path for the next.
 */
#include "PosterPainter.h"

#include <cairo.h>

#include <cmath>
#include <iostream>

#include "engine/render/FontSet.h"

namespace {

struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into shares of 1, ignoring the top byte: 0x1f1d36 gives 31/255, 29/255 and
// 54/255.
Rgb rgb(uint32_t colour) {
    return {(colour >> 16 & 255) / 255.0, (colour >> 8 & 255) / 255.0, (colour & 255) / 255.0};
}

// A shade below 1 darkens and one above 1 lightens; cairo clamps a component that passes 1.
void setColour(cairo_t* cr, uint32_t colour, double shade = 1, double alpha = 1) {
    const Rgb c = rgb(colour);
    cairo_set_source_rgba(cr, c.r * shade, c.g * shade, c.b * shade, alpha);
}

const uint32_t kInk = 0x1f1d36;
const uint32_t kWhite = 0xffffff;

void paintSky(cairo_t* cr, const SampleGame& game, double w, double h) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgb top = rgb(game.sky);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r * 0.7, top.g * 0.7, top.b * 0.7);
    cairo_pattern_add_color_stop_rgb(sky, 1, top.r, top.g, top.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this only gives up ours.
    cairo_pattern_destroy(sky);
    // The sun, or a moon on a dark sky, below the title's line so it never shows through it.
    setColour(cr, game.accent, 1, 0.85);
    cairo_arc(cr, w * 0.8, h * 0.38, h * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
}

void paintGround(cairo_t* cr, const SampleGame& game, double w, double h) {
    for (int layer = 0; layer < 2; ++layer) {
        // The far hills come first and the near ones cover their lower part. At a height of 350
        // the bases are at 217 and 252, and the waves swing 21 either way.
        const double base = h * (0.62 + 0.1 * layer);
        cairo_move_to(cr, 0, h);
        for (int i = 0; i <= 32; ++i) {
            const double x = w * i / 32.0;
            cairo_line_to(cr, x, base - h * 0.06 * std::sin(i * 0.5 + layer * 1.7));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        setColour(cr, game.ground, layer == 0 ? 1.25 : 1);
        cairo_fill(cr);
    }
}

// Expects a path and its fill colour to be set. The fill keeps the path so the stroke can reuse
// it; afterwards the path is gone and the colour is ink, so callers set their colour again.
void outlined(cairo_t* cr, double width) {
    cairo_fill_preserve(cr);
    setColour(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void wheel(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    setColour(cr, 0x2d2d34);
    outlined(cr, r * 0.15);
    cairo_arc(cr, x, y, r * 0.45, 0, 2 * M_PI);
    setColour(cr, 0xd9dee3);
    cairo_fill(cr);
}

// Only adds to the path. Cairo stores the points already transformed, so restoring the matrix
// keeps the shape and lets a later stroke have an even width instead of a stretched one.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// The point (cx, cy) is the middle of the body's lower edge and s half its length. The wheels come
// last, to overlap the body.
void paintVehicle(cairo_t* cr, const SampleGame& game, double cx, double cy, double s) {
    cairo_rectangle(cr, cx - s, cy - s * 0.55, s * 1.3, s * 0.55);
    cairo_rectangle(cr, cx + s * 0.3, cy - s * 0.9, s * 0.7, s * 0.9);
    setColour(cr, game.accent);
    outlined(cr, s * 0.06);
    cairo_rectangle(cr, cx + s * 0.45, cy - s * 0.75, s * 0.4, s * 0.35);
    setColour(cr, 0xbfe9ff);
    cairo_fill(cr);
    wheel(cr, cx - s * 0.6, cy, s * 0.3);
    wheel(cr, cx + s * 0.6, cy, s * 0.3);
}

void paintCritter(cairo_t* cr, const SampleGame& game, double cx, double cy, double s) {
    ellipse(cr, cx, cy - s * 0.4, s * 0.72, s * 0.48);
    setColour(cr, game.accent);
    outlined(cr, s * 0.06);
    for (const double side : {-1.0, 1.0}) {
        cairo_arc(cr, cx + side * s * 0.3, cy - s * 0.85, s * 0.18, 0, 2 * M_PI);
        setColour(cr, kWhite);
        outlined(cr, s * 0.04);
        cairo_arc(cr, cx + side * s * 0.3, cy - s * 0.85, s * 0.07, 0, 2 * M_PI);
        setColour(cr, kInk);
        cairo_fill(cr);
    }
}

// Stands on cy and rises 1.9 s. With paintMotif's numbers the tip is at 0.242 of the height, just
// under the title's baseline at 0.2.
void paintTower(cairo_t* cr, const SampleGame& game, double cx, double cy, double s) {
    cairo_rectangle(cr, cx - s * 0.35, cy - s * 1.4, s * 0.7, s * 1.4);
    setColour(cr, game.ground, 0.7);
    outlined(cr, s * 0.06);
    cairo_move_to(cr, cx - s * 0.5, cy - s * 1.4);
    cairo_line_to(cr, cx, cy - s * 1.9);
    cairo_line_to(cr, cx + s * 0.5, cy - s * 1.4);
    cairo_close_path(cr);
    setColour(cr, game.accent);
    outlined(cr, s * 0.06);
    cairo_arc(cr, cx, cy - s * 1.0, s * 0.16, 0, 2 * M_PI);
    setColour(cr, game.accent);
    cairo_fill(cr);
}

void paintOrbit(cairo_t* cr, const SampleGame& game, double cx, double cy, double s) {
    cairo_arc(cr, cx, cy - s * 0.7, s * 0.55, 0, 2 * M_PI);
    setColour(cr, game.ground, 1.6);
    outlined(cr, s * 0.06);
    ellipse(cr, cx, cy - s * 0.7, s * 1.2, s * 0.34);
    setColour(cr, game.accent);
    cairo_set_line_width(cr, s * 0.1);
    cairo_stroke(cr);
}

void paintMotif(cairo_t* cr, const SampleGame& game, double w, double h) {
    const double cx = w * 0.3, cy = h * 0.66, s = h * 0.22;
    switch (game.motif) {
        case SampleGame::Motif::Vehicle:
            paintVehicle(cr, game, cx, cy, s);
            break;
        case SampleGame::Motif::Critter:
            paintCritter(cr, game, cx, cy, s);
            break;
        case SampleGame::Motif::Tower:
            paintTower(cr, game, cx, cy, s);
            break;
        case SampleGame::Motif::Orbit:
            paintOrbit(cr, game, cx, cy, s);
            break;
    }
}

// Text with an ink outline, centred on x, shrunk to fit the width.
void paintText(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double x, double y,
               double size, double maxWidth) {
    // Without a font face the text is left out and the rest of the picture is still drawn.
    if (!face) return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // An advance of 500 against a limit of 405 scales the size by 0.81; the text is measured again
    // because the centring needs the new advance.
    if (extents.x_advance > maxWidth) {
        cairo_set_font_size(cr, size * maxWidth / extents.x_advance);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    cairo_move_to(cr, x - extents.x_advance / 2, y);
    cairo_text_path(cr, text.c_str());
    setColour(cr, kInk);
    cairo_set_line_width(cr, size * 0.14);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroked before the fill, so the white covers the outline's inner half and the letters keep
    // their full weight.
    cairo_stroke_preserve(cr);
    setColour(cr, kWhite);
    cairo_fill(cr);
}

}  // namespace

bool PosterPainter::writePng(const SampleGame& game, int width, int height,
                             const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const double w = width, h = height;
    paintSky(cr, game, w, h);
    paintGround(cr, game, w, h);
    paintMotif(cr, game, w, h);
    engine::FontSet fonts;
    paintText(cr, fonts.face(true), game.name, w / 2, h * 0.2, h * 0.13, w * 0.9);
    paintText(cr, fonts.face(false), game.blurb, w / 2, h * 0.93, h * 0.065, w * 0.92);
    // The stroke is centred on the picture's edge, so only its inner half shows: 5.25 of 10.5
    // units at a height of 350.
    cairo_rectangle(cr, 0, 0, w, h);
    setColour(cr, kInk);
    cairo_set_line_width(cr, h * 0.03);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // A surface that could not be created carries its error through the drawing calls, and it
    // comes out here, so this one check covers that as well as a failed write.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "vm_feedsample: cannot write " << path << ": "
                  << cairo_status_to_string(status) << "\n";
        return false;
    }
    return true;
}
