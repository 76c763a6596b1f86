#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "tools/levelart/Terrain.h"

namespace levelart {

// The terrain cut into vertical strips at every end point, so that inside a strip the same
// planks cross it in the same order (top first). Between the planks lie gaps: the one above the
// top plank is sky, the one below the lowest is earth down to the drawing's floor, and a gap in
// between is air when a truck could see into it from the sky (an overpass's underside, the cave
// under a lip) and earth when it is closed off or too thin to show (the wedge under a merge's
// ramp). From that follow the solid spans that are drawn: earth masses from a surface down to
// the floor or to a ceiling, and thin shelves (a plank with air under it) of their own thickness.
class TerrainLayers {
public:
    struct Layer {
        size_t segment;
        double y0;  // at the strip's left edge
        double y1;  // at its right edge
    };
    struct Span {
        double top0, top1;  // the surface, at the strip's two edges
        double bot0, bot1;  // the underside (the floor when toFloor)
        bool toFloor = false;
        bool shelf = false;
    };
    struct Strip {
        double x0, x1;
        std::vector<Layer> layers;  // top first
        std::vector<bool> air;      // per gap: layers.size() + 1 entries, gap 0 above layer 0
        std::vector<Span> spans;
        bool opening() const { return layers.empty(); }
    };

    TerrainLayers(const Terrain& terrain, double floorY);

    const std::vector<Strip>& strips() const { return strips_; }
    double floorY() const { return floorY_; }
    // The strip holding x, or nullptr left or right of the ground.
    const Strip* stripAt(double x) const;
    // The top plank's centre line at x; NaN over an opening or outside the ground.
    double surfaceAt(double x) const;
    // True when the top plank at x is the surface of an earth mass (not a shelf over air).
    bool solidGroundAt(double x) const;
    // Inside a drawn solid span.
    bool solidAt(double x, double y) const;
    // The stretches of x that no plank covers.
    std::vector<std::pair<double, double>> openings() const;

    // A shelf is this thick under its centre line, and keeps this much air above the ground
    // under it; a gap thinner than both together is drawn as earth.
    static constexpr double kShelfThickness = 0.4;
    static constexpr double kShelfClearance = 0.3;

private:
    std::vector<double> breakpoints() const;
    void cut(const std::vector<double>& xs);
    std::vector<double> thinCrossings() const;
    void classifyGaps();
    bool joined(const Strip& left, size_t gl, const Strip& right, size_t gr, double x) const;
    void makeSpans(Strip& strip) const;
    static double gapTop(const Strip& s, size_t g, bool right);
    static double gapBottom(const Strip& s, size_t g, bool right);

    const Terrain& terrain_;
    double floorY_;
    std::vector<Strip> strips_;
};

}  // namespace levelart
