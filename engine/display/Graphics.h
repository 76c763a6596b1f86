#pragma once
#include <cstdint>
#include <vector>

#include "engine/display/Geometry.h"

namespace engine {

struct GradientStop {
    double offset = 0;   // 0..1
    uint32_t color = 0;  // 0xRRGGBB
    double alpha = 1;
};

struct Paint {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    uint32_t color = 0;  // 0xRRGGBB
    double alpha = 1;
    std::vector<GradientStop> stops;
    // Linear: from (x0, y0) to (x1, y1). Radial: centre (x0, y0), radius r.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0;
};

struct Stroke {
    double width = 0;  // 0: no stroke
    uint32_t color = 0;
    double alpha = 1;
};

struct PathOp {
    enum class Kind { Move, Line, Cubic, Close };
    Kind kind = Kind::Move;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // Move/Line use x1, y1
};

// One filled and/or stroked path.
struct GraphicsItem {
    std::vector<PathOp> path;
    Paint fill;
    Stroke stroke;
};

// Vector drawing commands of a Shape, kept as data the renderer plays back.
class Graphics {
public:
    void clear();
    void beginFill(uint32_t color, double alpha = 1);
    void beginGradientFill(const Paint& gradient);
    void lineStyle(double width, uint32_t color = 0, double alpha = 1);
    void endFill();

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double x, double y);  // quadratic
    void cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void closePath();

    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double radius);
    void drawEllipse(double x, double y, double w, double h);
    void drawCircle(double cx, double cy, double r);
    void drawPolygon(const std::vector<Point>& points, bool closed = true);

    const std::vector<GraphicsItem>& items() const { return items_; }
    Rect bounds() const;
    // Where the items can put ink, cheaply: each path's points (their hull holds its curves),
    // widened by half the stroke and a pixel. Worked out again only after a change.
    Rect inkBounds() const;
    bool hitTest(Point local) const;
    uint64_t version() const { return version_; }  // changes with every item and path step

private:
    GraphicsItem& current();
    void startItemIfNeeded();
    std::vector<GraphicsItem> items_;
    Paint fill_;
    Stroke stroke_;
    bool open_ = false;
    double penX_ = 0, penY_ = 0;
    uint64_t version_ = 0;
    mutable Rect ink_;
    mutable uint64_t inkVersion_ = ~uint64_t(0);
};

}  // namespace engine
