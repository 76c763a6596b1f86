#include "engine/display/EnterFrame.h"

#include <algorithm>
#include <memory>

#include "engine/display/DisplayObject.h"

namespace engine {

namespace {
std::vector<DisplayObject*>& registry() {
    // Never destroyed: objects held by class-wide pointers outlive the other statics at exit.
    static auto* objects = new std::vector<DisplayObject*>();
    return *objects;
}
}  // namespace

void EnterFrame::registerObject(DisplayObject* obj) {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), obj) == r.end()) r.push_back(obj);
}

void EnterFrame::unregister(DisplayObject* obj) {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), obj), r.end());
}

void EnterFrame::broadcast() {
    // Lock everyone first: a handler may drop other objects (or itself) off the list.
    std::vector<std::weak_ptr<DisplayObject>> targets;
    for (DisplayObject* o : registry()) targets.push_back(o->weak_from_this());
    for (auto& w : targets) {
        auto obj = w.lock();
        if (!obj || !obj->hasEventListener(EventType::ENTER_FRAME)) continue;
        Event e(EventType::ENTER_FRAME);
        obj->dispatchEvent(e);
    }
}

size_t EnterFrame::count() { return registry().size(); }

}  // namespace engine
