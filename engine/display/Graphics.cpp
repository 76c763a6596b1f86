/*
 * Records vector drawing as a list of items, each one path with the fill and stroke in force when
 * it began. Style calls only close the open item; the next path step opens another, so a style
 * with no path leaves nothing behind. Shape helpers reduce to the same few path steps, and those
 * bump a version that lets the ink bounds be cached. Bounds and hit tests work on outlines
 * flattened from the stored paths.
 */
#include "engine/display/Graphics.h"

#include <cmath>

namespace engine {

namespace {
// Magic number for a quarter circle as one cubic.
constexpr double kKappa = 0.5522847498307936;

// Points of the path's outline (curves flattened), one polygon per subpath.
std::vector<std::vector<Point>> flatten(const std::vector<PathOp>& path) {
    std::vector<std::vector<Point>> polys;
    Point pen;
    for (auto& op : path) {
        switch (op.kind) {
            case PathOp::Kind::Move:
                polys.push_back({{op.x1, op.y1}});
                pen = {op.x1, op.y1};
                break;
            case PathOp::Kind::Line:
                if (polys.empty()) polys.push_back({pen});
                polys.back().push_back({op.x1, op.y1});
                pen = {op.x1, op.y1};
                break;
            case PathOp::Kind::Cubic:
                if (polys.empty()) polys.push_back({pen});
                // Eight straight pieces stand in for the curve. pen stays at the curve's start
                // throughout the loop, since every sample needs it; the last, at t = 1, lands
                // exactly on the end point.
                for (int i = 1; i <= 8; ++i) {
                    double t = i / 8.0, u = 1 - t;
                    polys.back().push_back({u * u * u * pen.x + 3 * u * u * t * op.x1 +
                                                3 * u * t * t * op.x2 + t * t * t * op.x3,
                                            u * u * u * pen.y + 3 * u * u * t * op.y1 +
                                                3 * u * t * t * op.y2 + t * t * t * op.y3});
                }
                pen = {op.x3, op.y3};
                break;
            case PathOp::Kind::Close:
                // No point is added: bounds do not need one, and hitTest joins the last point to
                // the first by itself.
                break;
        }
    }
    return polys;
}
}  // namespace

void Graphics::clear() {
    items_.clear();
    fill_ = {};
    stroke_ = {};
    open_ = false;
    ++version_;
}

void Graphics::beginFill(uint32_t color, double alpha) {
    Paint p;
    p.kind = Paint::Kind::Solid;
    p.color = color;
    p.alpha = alpha;
    beginGradientFill(p);
}

// Ending the previous fill closes the open item, so shapes already drawn keep the paint they were
// given.
void Graphics::beginGradientFill(const Paint& gradient) {
    endFill();
    fill_ = gradient;
}

void Graphics::lineStyle(double width, uint32_t color, double alpha) {
    open_ = false;  // a new style starts a new item, as drawing tools do
    stroke_ = {width, color, alpha};
}

void Graphics::endFill() {
    open_ = false;
    fill_ = {};
}

// The item copies fill_ and stroke_ here, so later style changes cannot reach it.
void Graphics::startItemIfNeeded() {
    if (open_) return;
    items_.push_back(GraphicsItem{{}, fill_, stroke_});
    open_ = true;
    ++version_;
}

// The reference points into items_ and holds only until another item is added, so callers use it
// at once.
GraphicsItem& Graphics::current() {
    startItemIfNeeded();
    ++version_;  // every path step goes through here
    return items_.back();
}

void Graphics::moveTo(double x, double y) {
    current().path.push_back({PathOp::Kind::Move, x, y});
    penX_ = x;
    penY_ = y;
}

void Graphics::lineTo(double x, double y) {
    auto& path = current().path;
    // An item opened in mid-line has to begin where the pen stands. After lineTo(10, 0) and a new
    // lineStyle, lineTo(10, 10) stores a Move to (10, 0) first, and the line goes on unbroken.
    if (path.empty()) path.push_back({PathOp::Kind::Move, penX_, penY_});
    path.push_back({PathOp::Kind::Line, x, y});
    penX_ = x;
    penY_ = y;
}

void Graphics::curveTo(double cx, double cy, double x, double y) {
    // Quadratic to cubic: control points two thirds of the way to the quadratic's.
    double c1x = penX_ + 2.0 / 3.0 * (cx - penX_), c1y = penY_ + 2.0 / 3.0 * (cy - penY_);
    // With the pen at 0, control 30 and end 60, the cubic's controls fall at 20 and 40. Both are
    // worked out before cubicTo moves the pen.
    double c2x = x + 2.0 / 3.0 * (cx - x), c2y = y + 2.0 / 3.0 * (cy - y);
    cubicTo(c1x, c1y, c2x, c2y, x, y);
}

void Graphics::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    auto& path = current().path;
    if (path.empty()) path.push_back({PathOp::Kind::Move, penX_, penY_});
    path.push_back({PathOp::Kind::Cubic, c1x, c1y, c2x, c2y, x, y});
    penX_ = x;
    penY_ = y;
}

void Graphics::closePath() { current().path.push_back({PathOp::Kind::Close}); }

void Graphics::drawRect(double x, double y, double w, double h) {
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    closePath();
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double radius) {
    // Half of each side caps the radius so that corners cannot overlap: a 100 by 20 box asked for
    // 30 gets 10.
    double r = std::min({radius, w / 2, h / 2});
    if (r <= 0) return drawRect(x, y, w, h);
    // Distance from the box's corner to the control points along each edge; a radius of 10 gives
    // about 4.48.
    double k = r * (1 - kKappa);
    moveTo(x + r, y);
    lineTo(x + w - r, y);
    cubicTo(x + w - k, y, x + w, y + k, x + w, y + r);
    lineTo(x + w, y + h - r);
    cubicTo(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h);
    lineTo(x + r, y + h);
    cubicTo(x + k, y + h, x, y + h - k, x, y + h - r);
    lineTo(x, y + r);
    cubicTo(x, y + k, x + k, y, x + r, y);
    closePath();
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    // Four cubics, one a quarter, start and end at the rightmost point. Each control lies this far
    // from its quarter's end along the tangent: a width of 100 gives rx 50 and kx about 27.6.
    double kx = rx * kKappa, ky = ry * kKappa;
    moveTo(cx + rx, cy);
    cubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    closePath();
}

void Graphics::drawCircle(double cx, double cy, double r) {
    drawEllipse(cx - r, cy - r, 2 * r, 2 * r);
}

void Graphics::drawPolygon(const std::vector<Point>& points, bool closed) {
    if (points.empty()) return;
    moveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) lineTo(points[i].x, points[i].y);
    if (closed) closePath();
}

Rect Graphics::bounds() const {
    Rect r;
    for (auto& item : items_) {
        Rect ir;
        for (auto& poly : flatten(item.path))
            for (auto& p : poly) ir.include(p.x, p.y);
        if (ir.valid && item.stroke.width > 0) {
            // A stroke straddles its path, so half its width lies outside: width 4 adds 2 on each
            // side.
            double h = item.stroke.width / 2;
            ir = Rect::of(ir.x - h, ir.y - h, ir.width + 2 * h, ir.height + 2 * h);
        }
        r = r.united(ir);
    }
    return r;
}

// Encloses the control points instead of flattening, since a cubic never leaves their hull. The
// box may be larger than bounds: a curve from y 0 to y 0 with both controls at 10 peaks at 7.5 but
// counts as 10. The result is reused until version_ moves, so any change to the items must bump
// it.
Rect Graphics::inkBounds() const {
    if (inkVersion_ == version_) return ink_;
    Rect r;
    for (auto& item : items_) {
        Rect ir;
        for (auto& op : item.path) {
            // A Close step carries no point of its own, and including its coordinates could
            // stretch the box.
            if (op.kind == PathOp::Kind::Close) continue;
            ir.include(op.x1, op.y1);
            if (op.kind == PathOp::Kind::Cubic) {
                ir.include(op.x2, op.y2);
                ir.include(op.x3, op.y3);
            }
        }
        // One unit beyond the half stroke is added on every side, even with no stroke.
        double h = item.stroke.width / 2 + 1;
        if (ir.valid)
            r = r.united(Rect::of(ir.x - h, ir.y - h, ir.width + 2 * h, ir.height + 2 * h));
    }
    ink_ = r;
    inkVersion_ = version_;
    return r;
}

bool Graphics::hitTest(Point p) const {
    for (auto& item : items_) {
        // An item that paints nothing cannot be hit. Alpha is not consulted, so a fully
        // transparent fill still takes hits.
        if (item.fill.kind == Paint::Kind::None && item.stroke.width <= 0) continue;
        bool inside = false;  // even-odd over every subpath of the item
        for (auto& poly : flatten(item.path)) {
            // j trails i by one and starts at the last point, which closes the outline. flatten
            // never returns an empty polygon, so size() - 1 cannot wrap.
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                // Counts edges crossed to the right of the point. In a square from 0 to 10, the
                // point (5, 5) crosses only the edge at x = 10, so it is inside; a hole around it
                // would add a second crossing and put it outside. The unequal comparisons skip
                // level edges, which also keeps the division from meeting zero.
                if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
                    p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) +
                              poly[i].x)
                    inside = !inside;
            }
        }
        if (inside) return true;
    }
    return false;
}

}  // namespace engine
