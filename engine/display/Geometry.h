/*
 * Supplies the point, rectangle and affine matrix that placement, bounds and hit tests are
 * computed with. A rectangle counts as existing by its valid flag, not by its size, so bounds can
 * start from a default Rect and grow through united or include. Matrices combine by
 * multiplication, and mapping a rectangle gives an upright box again.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

struct Point {
    double x = 0;
    double y = 0;
};

// An axis-aligned rectangle. An empty one (no size, no place) unions as nothing.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // A rectangle of zero size can be valid: include starts from one, at the first point.
    bool valid = false;

    static Rect of(double x, double y, double w, double h) { return Rect{x, y, w, h, true}; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool contains(double px, double py) const {
        // All four edges count as inside, so rectangles that share an edge both contain it.
        return valid && px >= x && px <= right() && py >= y && py <= bottom();
    }
    Rect united(const Rect& o) const {
        if (!o.valid) return *this;
        if (!valid) return o;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        // For (0, 0, 10, 10) and (20, 5, 10, 10) the far edges are 30 and 15, giving (0, 0, 30,
        // 15).
        return of(l, t, r - l, b - t);
    }
    void include(double px, double py) {
        if (!valid) {
            *this = of(px, py, 0, 0);
            return;
        }
        double l = std::min(x, px), t = std::min(y, py);
        double r = std::max(right(), px), b = std::max(bottom(), py);
        *this = of(l, t, r - l, b - t);
    }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * o: apply o first, then this.
    Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Matrix inverted() const {
        double det = a * d - b * c;
        // A zero scale has no inverse; the zero matrix sends each point to (0, 0) instead of
        // dividing by zero.
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // For scale 2 and tx 10, ia is 0.5 and the new tx is -5, so 14 maps back to 2.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Rect applyRect(const Rect& r) const {
        if (!r.valid) return r;
        Rect out;
        // All four corners are needed once there is rotation: a 10 by 10 square at the origin
        // turned 90 degrees covers x from -10 to 0.
        out.include(apply({r.x, r.y}).x, apply({r.x, r.y}).y);
        Point p2 = apply({r.right(), r.y}), p3 = apply({r.x, r.bottom()}),
              p4 = apply({r.right(), r.bottom()});
        out.include(p2.x, p2.y);
        out.include(p3.x, p3.y);
        out.include(p4.x, p4.y);
        return out;
    }
};

}  // namespace engine
