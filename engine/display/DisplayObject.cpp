/*
 * Works out where a node of the display tree stands and routes events from it to its ancestors.
 * Matrices are built from the plain fields at each call, so a change to x or scaleX needs no
 * notice to take effect. Bounds, point conversion and hit tests all rest on transform() and on its
 * product up the parent chain. Adding or removing enter-frame listeners also keeps the object's
 * entry in the frame registry up to date.
 */
#include "engine/display/DisplayObject.h"

#include <cmath>
#include <vector>

#include "engine/display/Container.h"
#include "engine/display/EnterFrame.h"
#include "engine/display/Stage.h"

namespace engine {

DisplayObject::DisplayObject() = default;

// The registry holds plain pointers, so the object must leave it before its memory goes.
DisplayObject::~DisplayObject() { EnterFrame::unregister(this); }

void DisplayObject::setRotation(double degrees) {
    // fmod keeps the sign, leaving a value between -360 and 360 that one turn brings into range:
    // 270 becomes -90, and 540 becomes 180.
    double r = std::fmod(degrees, 360.0);
    if (r > 180) r -= 360;
    if (r < -180) r += 360;
    rotation_ = r;
}

void DisplayObject::setPressed(bool on) {
    if (pressed_ == on) return;
    pressed_ = on;
    touchContent();  // a cached picture holding it must be drawn again
}

Stage* DisplayObject::stage() const {
    const DisplayObject* top = this;
    while (top->parent_) top = top->parent_;
    // The topmost ancestor decides: for a detached tree it is no Stage, so the result is null.
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

Matrix DisplayObject::transform() const {
    double rad = rotation_ * M_PI / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    // Scales first, then rotates, then moves by x and y.
    return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = transform();
    // Each parent goes on the left, since its transform applies after the child's.
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->transform() * m;
    return m;
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }

Point DisplayObject::globalToLocal(Point p) const {
    return concatenatedMatrix().inverted().apply(p);
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Matrix toSpace = concatenatedMatrix();
    // Goes up to the top of the tree and back down into `space`, so the two objects need not be
    // related by parentage.
    if (space) toSpace = space->concatenatedMatrix().inverted() * toSpace;
    return toSpace.applyRect(localBounds());
}

Rect DisplayObject::boundsInParent() const { return transform().applyRect(localBounds()); }

double DisplayObject::width() const {
    Rect r = boundsInParent();
    return r.valid ? r.width : 0;
}

double DisplayObject::height() const {
    Rect r = boundsInParent();
    return r.valid ? r.height : 0;
}

void DisplayObject::setWidth(double w) {
    double current = width();
    if (current <= 0) return;
    // Scales by ratio: an unrotated object 50 wide at scaleX 2, set to 100, gets scaleX 4. The
    // check above keeps a zero width out of the division.
    scaleX *= w / current;
}

void DisplayObject::setHeight(double h) {
    double current = height();
    if (current <= 0) return;
    scaleY *= h / current;
}

bool DisplayObject::hitsContent(Point stagePoint) const {
    Point local = globalToLocal(stagePoint);
    return localBounds().contains(local.x, local.y);
}

double DisplayObject::prop(const std::string& key, double fallback) const {
    auto it = props_.find(key);
    return it == props_.end() ? fallback : it->second;
}

bool DisplayObject::dispatchEvent(Event& event) {
    if (!event.target) event.target = this;
    // Each step holds its object alive; an object no shared_ptr owns (a stage made on the
    // stack) is kept by its plain address, as its owner keeps it for the whole dispatch.
    struct Step {
        DisplayObject* obj;
        DisplayObjectPtr keep;
    };
    // The path is fixed before the first handler runs, so moving an object during the dispatch
    // does not change who hears the event.
    std::vector<Step> path;
    for (DisplayObject* o = this; o; o = o->parent_) {
        path.push_back({o, o->weak_from_this().lock()});
        if (!event.bubbles) break;
    }
    for (auto& step : path) {
        DisplayObject* o = step.obj;
        event.currentTarget = o;
        o->invokeListeners(event);
        if (event.propagationStopped) break;
    }
    return !event.defaultPrevented;
}

void DisplayObject::listenersChanged(const std::string& type) {
    // Only enter-frame listeners matter to the registry; the object stays in it until the last of
    // them is gone.
    if (type != EventType::ENTER_FRAME) return;
    if (hasEventListener(type))
        EnterFrame::registerObject(this);
    else
        EnterFrame::unregister(this);
}

}  // namespace engine
