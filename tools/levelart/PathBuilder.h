#pragma once

#include <string>
#include <vector>

#include "tools/levelart/Geometry.h"

namespace levelart {

// SVG path data for the art files, in level-clip units with two decimals.
class PathBuilder {
public:
    PathBuilder& moveTo(double x, double y);
    PathBuilder& lineTo(double x, double y);
    PathBuilder& cubicTo(double x1, double y1, double x2, double y2, double x, double y);
    PathBuilder& close();
    // A closed polygon, an open polyline, a circle (four cubic arcs).
    PathBuilder& polygon(const std::vector<Vec>& points);
    PathBuilder& polyline(const std::vector<Vec>& points);
    PathBuilder& circle(double cx, double cy, double r);

    bool empty() const { return data_.empty(); }
    const std::string& str() const { return data_; }

    static std::string number(double v);

private:
    void op(char c, std::initializer_list<double> values);
    std::string data_;
};

}  // namespace levelart
