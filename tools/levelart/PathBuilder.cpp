/*
 * Builds path data by appending to one string, with every command going through op(). Successive
 * shapes become subpaths of the same path, so one builder can hold many polygons. Coordinates are
 * written as given; scaling to units is the caller's job.
 */
#include "tools/levelart/PathBuilder.h"

#include <cmath>
#include <cstdio>

namespace levelart {

std::string PathBuilder::number(double v) {
    double r = std::round(v * 100) / 100;
    if (r == 0) r = 0;  // no "-0"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", r);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The loop above stops at the decimal point, so zeros of the whole part survive: "100.00"
    // becomes "100." and then "100", while "12.50" becomes "12.5".
    if (s.back() == '.') s.pop_back();
    return s;
}

void PathBuilder::op(char c, std::initializer_list<double> values) {
    if (!data_.empty()) data_ += ' ';
    data_ += c;
    for (double v : values) {
        data_ += ' ';
        data_ += number(v);
    }
}

PathBuilder& PathBuilder::moveTo(double x, double y) {
    op('M', {x, y});
    return *this;
}

PathBuilder& PathBuilder::lineTo(double x, double y) {
    op('L', {x, y});
    return *this;
}

PathBuilder& PathBuilder::cubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    op('C', {x1, y1, x2, y2, x, y});
    return *this;
}

PathBuilder& PathBuilder::close() {
    op('Z', {});
    return *this;
}

PathBuilder& PathBuilder::polyline(const std::vector<Vec>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            moveTo(points[i].x, points[i].y);
        } else {
            lineTo(points[i].x, points[i].y);
        }
    }
    return *this;
}

PathBuilder& PathBuilder::polygon(const std::vector<Vec>& points) {
    // Fewer than three points enclose no area and add nothing, so empty() still tells callers
    // whether there is anything to draw.
    if (points.size() < 3) return *this;
    polyline(points);
    return close();
}

PathBuilder& PathBuilder::circle(double cx, double cy, double r) {
    constexpr double k = 0.5522847498;  // a quarter circle as one cubic
    const double c = k * r;
    // Starts at the rightmost point and returns there through the bottom, left and top, as y
    // points down.
    moveTo(cx + r, cy);
    cubicTo(cx + r, cy + c, cx + c, cy + r, cx, cy + r);
    cubicTo(cx - c, cy + r, cx - r, cy + c, cx - r, cy);
    cubicTo(cx - r, cy - c, cx - c, cy - r, cx, cy - r);
    cubicTo(cx + c, cy - r, cx + r, cy - c, cx + r, cy);
    return close();
}

}  // namespace levelart
