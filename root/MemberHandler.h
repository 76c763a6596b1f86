#pragma once
#include <memory>
#include <utility>

#include "engine/display/DisplayObject.h"

// A listener that runs `body(self, event)` while `self` lives, and keeps `self` alive while it
// runs. It holds `self` weakly: the objects that carry the listener (a clip's children, its
// timer, the stage) must not keep it alive.
template <class T, class Body>
engine::EventDispatcher::Handler guardedHandler(T& self, Body body) {
    std::weak_ptr<engine::DisplayObject> weak = self.weak_from_this();
    return [weak, body = std::move(body)](engine::Event& event) {
        if (auto alive = std::static_pointer_cast<T>(weak.lock())) body(*alive, event);
    };
}

// The same for one of `self`'s handlers.
template <class T>
engine::EventDispatcher::Handler memberHandler(T& self, void (T::*method)(engine::Event&)) {
    return guardedHandler(self,
                          [method](T& alive, engine::Event& event) { (alive.*method)(event); });
}
