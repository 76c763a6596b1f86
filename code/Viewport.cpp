#include "code/Viewport.h"

#include <cmath>
#include <limits>

#include "code/ViewportScroll.h"
#include "root/SharedState.h"

namespace {
// A real stored into a whole number is cut toward zero. An unset (NaN) or runaway position
// gives 0 or the nearest whole number instead of undefined behaviour.
int32_t wholeTowardZero(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::trunc(std::fmax(lo, std::fmin(hi, v))));
}
}  // namespace

Viewport::Viewport(engine::Rect& viewRectangle, int32_t,
                   std::shared_ptr<engine::DisplayObject> container,
                   std::shared_ptr<engine::DisplayObject> actor, double screenWidth,
                   double screenHeight)
    : _viewRectangle(viewRectangle), _container(std::move(container)), _actor(std::move(actor)) {
    _gh = std::floor(SharedState::levelContainerWidth * kLevelScale);
    _ge = std::floor(SharedState::levelContainerHeight * kLevelScale);
    _wh = screenWidth - _gh + SharedState::STAGEOFFSETTO0 - 10;
    _he = screenHeight - 150;
    _top = designTop(screenWidth, screenHeight);
}

double Viewport::designTop(double screenWidth, double screenHeight) {
    if (screenWidth >= SharedState::STAGEWIDTH || screenWidth <= 0) return 0;
    const double shownHeight = screenHeight * SharedState::STAGEWIDTH / screenWidth;
    return -(shownHeight - screenHeight) / 2;
}

double Viewport::parallaxDivisor(double backgroundWidth) {
    return std::ceil(((SharedState::levelContainerWidth * kLevelScale) / backgroundWidth) *
                     kLevelScale);
}

void Viewport::updateViewport() {
    if (!_container || !_actor) return;
    actorPosition = _container->localToGlobal({_actor->x, _actor->y});
    actorX = wholeTowardZero(actorPosition.x);
    actorY = wholeTowardZero(actorPosition.y);
    x = horizontalOffset();
    y = verticalOffset();
    if (x == 0 && y == 0) return;
    ViewportScroll scroll(ViewportScroll::ON_SCROLL, false, x, y);
    dispatchEvent(scroll);
}

// The bounds are tested on where the container stands before this step's move, and the offset
// is not clipped to them: one step may carry the container past a bound.
int32_t Viewport::horizontalOffset() const {
    const engine::Rect& zone = _viewRectangle;
    double cx = _container->x;
    if (actorX < zone.x && cx < SharedState::STAGEOFFSETTO0 - 50)
        return wholeTowardZero(zone.x - actorX);
    if (actorX > zone.right() && cx > _wh) return wholeTowardZero(zone.right() - actorX);
    return 0;
}

// The upward bound is measured from the screen's top edge, so that every screen at least as wide
// as 4:3 lets the view rise as far as 4:3 does.
int32_t Viewport::verticalOffset() const {
    const engine::Rect& zone = _viewRectangle;
    double cy = _container->y;
    if (actorY < zone.y && cy < upperBound()) return wholeTowardZero(zone.y - actorY);
    if (actorY > zone.bottom() && _ge + cy > _he) return wholeTowardZero(zone.bottom() - actorY);
    return 0;
}
