/*
 * Converts between design units and screen pixels with one uniform scale and a centring offset,
 * and keeps the focused object by weak pointer so that focus never prolongs its life. The
 * conversions and shownArea all take their numbers from viewFor, which computes them afresh on
 * each call, so a new screen or layout size applies at once.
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
    // A size of 0 becomes 1, which keeps the scale from reaching zero; screenToStage divides by
    // it.
    screenWidth_ = std::max(1, w);
    screenHeight_ = std::max(1, h);
}

void Stage::setLayoutSize(int32_t w, int32_t h) {
    layoutWidth_ = std::max(1, w);
    layoutHeight_ = std::max(1, h);
}

Stage::View Stage::viewFor(int32_t w, int32_t h) const {
    const double dw = designWidth_, dh = designHeight_;
    View v;
    v.scale = std::min(w / dw, h / dh);
    if (layoutWidth_ > 0) {
        // The laid-out view in design units, fitted whole into this screen.
        // At the laid-out size itself the ratio is exactly 1 and the scale exactly the same.
        const double ratio = std::min(double(w) / layoutWidth_, double(h) / layoutHeight_);
        // Example: design 700 x 525, layout 1050 x 525, screen 2100 x 1575. The ratio is min(2, 3)
        // = 2 and the scale 1 * 2; the view covers 2100 x 1050, leaving bars of 262.5 pixels above
        // and below.
        v.scale = std::min(layoutWidth_ / dw, layoutHeight_ / dh) * ratio;
        const double shownW = layoutWidth_ * ratio, shownH = layoutHeight_ * ratio;
        // Less than a pixel of bar is rounding, not a letterbox.
        v.letterboxed = shownW < w - 0.5 || shownH < h - 0.5;
        if (v.letterboxed) v.shown = Rect::of((w - shownW) / 2, (h - shownH) / 2, shownW, shownH);
    }
    if (!v.letterboxed) v.shown = Rect::of(0, 0, w, h);
    v.offset = {(w - dw * v.scale) / 2, (h - dh * v.scale) / 2};
    return v;
}

double Stage::viewScale() const { return view().scale; }

Point Stage::viewOffset() const { return view().offset; }

Point Stage::screenToStage(Point p) const {
    View v = view();
    return {(p.x - v.offset.x) / v.scale, (p.y - v.offset.y) / v.scale};
}

Point Stage::stageToScreen(Point p) const {
    View v = view();
    return {p.x * v.scale + v.offset.x, p.y * v.scale + v.offset.y};
}

Rect Stage::shownArea() const {
    View v = view();
    Point tl = screenToStage({v.shown.x, v.shown.y});
    return Rect::of(tl.x, tl.y, v.shown.width / v.scale, v.shown.height / v.scale);
}

void Stage::setFocus(DisplayObject* obj) {
    focus_ = obj ? obj->weak_from_this() : std::weak_ptr<DisplayObject>();
}

}  // namespace engine
