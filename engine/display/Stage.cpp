/*
 * Converts between screen pixels and design units, working out scale and offset on each call so
 * that a new screen size applies at once.
 */
#include "engine/display/Stage.h"

#include <algorithm>

namespace engine {

Stage::Stage(int32_t designWidth, int32_t designHeight)
    : designWidth_(designWidth),
      designHeight_(designHeight),
      screenWidth_(designWidth),
      screenHeight_(designHeight) {
    name = "stage";
}

void Stage::setScreenSize(int32_t w, int32_t h) {
    // At least 1, so the scale cannot become zero and screenToStage can divide by it.
    screenWidth_ = std::max(1, w);
    screenHeight_ = std::max(1, h);
}

double Stage::viewScale() const {
    return std::min(double(screenWidth_) / designWidth_, double(screenHeight_) / designHeight_);
}

// Splits the spare space evenly: 700 x 525 on 1400 x 900 scales by 12/7 to 1200 x 900, giving
// offset (100, 0).
Point Stage::viewOffset() const {
    double s = viewScale();
    return {(screenWidth_ - designWidth_ * s) / 2, (screenHeight_ - designHeight_ * s) / 2};
}

Point Stage::screenToStage(Point p) const {
    Point o = viewOffset();
    double s = viewScale();
    return {(p.x - o.x) / s, (p.y - o.y) / s};
}

Point Stage::stageToScreen(Point p) const {
    Point o = viewOffset();
    double s = viewScale();
    return {p.x * s + o.x, p.y * s + o.y};
}

void Stage::setFocus(DisplayObject* obj) {
    // Held weakly, so focus does not keep an object alive.
    focus_ = obj ? obj->weak_from_this() : std::weak_ptr<DisplayObject>();
}

}  // namespace engine
