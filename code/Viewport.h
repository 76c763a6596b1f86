#pragma once
#include <cstdint>
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/display/EventDispatcher.h"
#include "engine/display/Geometry.h"
#include "root/GameConstants.h"

// The camera: keeps the chassis on the dead zone by asking (through ViewportScroll::ON_SCROLL)
// for the level container to move, and stops at the level's edges. It moves nothing itself;
// its listener does, inside updateViewport().
class Viewport : public engine::EventDispatcher {
public:
    // The level container is drawn at this scale; the camera assumes it rather than reading it.
    static constexpr double kLevelScale = game::kLevelScale;

    // `viewRectangle` is kept by reference: the root owns the dead zone and may nudge it.
    // `unused` is the world scale, which the camera does not need.
    Viewport(engine::Rect& viewRectangle, int32_t unused,
             std::shared_ptr<engine::DisplayObject> container,
             std::shared_ptr<engine::DisplayObject> actor, double screenWidth, double screenHeight);

    void updateViewport();

    // The front background's parallax divisor for a layer `backgroundWidth` wide as placed.
    static double parallaxDivisor(double backgroundWidth);

    double rightBound() const { return _wh; }
    double bottomLimit() const { return _he; }
    double levelWidth() const { return _gh; }
    double levelHeight() const { return _ge; }
    // The view rises only while the level container's y is below this.
    double upperBound() const { return _top + 20; }

    // The screen's top edge in design units: 0 on every screen at least as wide as the design
    // area's 4:3; above it on a taller screen, where show-all leaves bands above and below.
    static double designTop(double screenWidth, double screenHeight);

    engine::Point actorPosition;
    int32_t actorX = 0, actorY = 0;
    int32_t x = 0, y = 0;

private:
    int32_t horizontalOffset() const;
    int32_t verticalOffset() const;

    engine::Rect& _viewRectangle;
    std::shared_ptr<engine::DisplayObject> _container;
    std::shared_ptr<engine::DisplayObject> _actor;
    double _wh = 0;
    double _he = 0;
    double _gh = 0;
    double _ge = 0;
    double _top = 0;
};
