/*
 * Carries the camera's whole-number offset to its listener, and can copy itself or describe itself
 * as text.
 */
#include "code/ViewportScroll.h"

ViewportScroll::ViewportScroll(std::string type, bool bubbles, int32_t x, int32_t y)
    : engine::Event(std::move(type), bubbles), x(x), y(y) {}

// The copy takes the type, bubbling and offsets, but not the target.
std::unique_ptr<ViewportScroll> ViewportScroll::clone() const {
    return std::make_unique<ViewportScroll>(type, bubbles, x, y);
}

std::string ViewportScroll::toString() const {
    // 2 is "at target", 3 "bubbling" (passing an ancestor of the target).
    int32_t phase = currentTarget && currentTarget != target ? 3 : 2;
    return "[ViewportScroll type=\"" + type + "\" bubbles=" + (bubbles ? "true" : "false") +
           " cancelable=false eventPhase=" + std::to_string(phase) + "]";
}
