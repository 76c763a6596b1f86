/*
 * Draws the items of a Graphics in order, each as one Cairo path that is filled first and then
 * stroked. Before an item is drawn, its path is cut into subpaths, and those whose transformed
 * bounding box misses the clip are dropped. The box test errs towards keeping: it may pass a
 * subpath that shows nothing, but must not drop one that shows.
 */
#include "engine/render/GraphicsPainter.h"

namespace engine {

namespace {
// For 0xFF8000 and shift 8 this takes 0x80, that is 128 / 255, about 0.5.
double channel(uint32_t color, int shift) { return double((color >> shift) & 0xFF) / 255.0; }
}  // namespace

void GraphicsPainter::paint(cairo_t* cr, const Graphics& g, double alpha, const Matrix& m,
                            const Rect& clip) {
    // Anti-aliasing reaches a pixel past the edge; keep a margin.
    Rect seen =
        clip.valid ? Rect::of(clip.x - 2, clip.y - 2, clip.width + 4, clip.height + 4) : clip;
    for (auto& item : g.items()) {
        bool fill = item.fill.kind != Paint::Kind::None;
        bool stroke = item.stroke.width > 0 && item.stroke.alpha > 0;
        if (item.path.empty() || (!fill && !stroke)) continue;
        cairo_new_path(cr);
        // Half the line width is how far a stroke reaches from its path: a width of 6 gives 3. A
        // fill alone reaches no further than its outline.
        addPath(cr, item.path, m, seen, stroke ? item.stroke.width / 2 : 0);
        if (fill) {
            setPaint(cr, item.fill, alpha);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            // Filling normally consumes the path; it is preserved when the stroke still needs it.
            stroke ? cairo_fill_preserve(cr) : cairo_fill(cr);
        }
        if (stroke) {
            const Stroke& s = item.stroke;
            cairo_set_source_rgba(cr, channel(s.color, 16), channel(s.color, 8),
                                  channel(s.color, 0), s.alpha * alpha);
            cairo_set_line_width(cr, s.width);
            // Round joins and caps stay within half the width of the path. A mitre join could
            // reach further than addPath allows for, and its subpath could be dropped while its
            // tip is still in view.
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }
    cairo_new_path(cr);
}

void GraphicsPainter::addPath(cairo_t* cr, const std::vector<PathOp>& path, const Matrix& m,
                              const Rect& clip, double reach) {
    // A subpath runs from one move to the next. Left out whole, it changes nothing on screen:
    // no visible point lies inside it (even-odd counts only the subpaths around a point) and
    // its stroke does not reach the visible area.
    size_t begin = 0;
    // Runs one step past the end to flush the last subpath. For Move, Line, Line, Move, Line the
    // ranges are 0 to 3 and 3 to 5, ends excluded. Ops after a Close without a new Move stay in
    // the same range, as Cairo continues from the closed subpath's start.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i].kind != PathOp::Kind::Move) continue;
        if (visible(path, begin, i, m, clip, reach)) addOps(cr, path, begin, i);
        begin = i;
    }
}

bool GraphicsPainter::visible(const std::vector<PathOp>& path, size_t begin, size_t end,
                              const Matrix& m, const Rect& clip, double reach) {
    // An invalid clip means no limit is known, so everything is kept.
    if (!clip.valid) return true;
    Rect r;
    for (size_t i = begin; i < end; ++i) {
        const PathOp& op = path[i];
        if (op.kind == PathOp::Kind::Close) continue;
        // Control points count as well as end points: a cubic curve lies within the hull of its
        // four points, so the box may be too large but not too small.
        r.include(op.x1, op.y1);
        if (op.kind == PathOp::Kind::Cubic) {
            r.include(op.x2, op.y2);
            r.include(op.x3, op.y3);
        }
    }
    if (!r.valid) return false;
    // The box grows before the matrix is applied, so the reach scales with the drawing: 3 units at
    // scale 2 cover 6 device pixels.
    Rect d =
        m.applyRect(Rect::of(r.x - reach, r.y - reach, r.width + 2 * reach, r.height + 2 * reach));
    // Boxes that merely touch the clip's edge count as visible.
    return d.right() >= clip.x && d.x <= clip.right() && d.bottom() >= clip.y &&
           d.y <= clip.bottom();
}

void GraphicsPainter::addOps(cairo_t* cr, const std::vector<PathOp>& path, size_t begin,
                             size_t end) {
    for (size_t i = begin; i < end; ++i) {
        const PathOp& op = path[i];
        switch (op.kind) {
            case PathOp::Kind::Move:
                cairo_move_to(cr, op.x1, op.y1);
                break;
            case PathOp::Kind::Line:
                cairo_line_to(cr, op.x1, op.y1);
                break;
            case PathOp::Kind::Cubic:
                cairo_curve_to(cr, op.x1, op.y1, op.x2, op.y2, op.x3, op.y3);
                break;
            case PathOp::Kind::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

void GraphicsPainter::setPaint(cairo_t* cr, const Paint& p, double alpha) {
    // A gradient without stops falls back to the paint's flat colour.
    if (p.kind == Paint::Kind::Solid || p.stops.empty()) {
        cairo_set_source_rgba(cr, channel(p.color, 16), channel(p.color, 8), channel(p.color, 0),
                              p.alpha * alpha);
        return;
    }
    // The radial gradient runs from a circle of radius 0 to one of radius r around the same
    // centre.
    cairo_pattern_t* pattern = p.kind == Paint::Kind::Linear
                                   ? cairo_pattern_create_linear(p.x0, p.y0, p.x1, p.y1)
                                   : cairo_pattern_create_radial(p.x0, p.y0, 0, p.x0, p.y0, p.r);
    // Three alphas multiply: a stop at 0.5 in a paint at 0.5, drawn at 0.8, ends at 0.2.
    for (auto& s : p.stops)
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, channel(s.color, 16),
                                          channel(s.color, 8), channel(s.color, 0),
                                          s.alpha * p.alpha * alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this one can go at once.
    cairo_pattern_destroy(pattern);
}

}  // namespace engine
