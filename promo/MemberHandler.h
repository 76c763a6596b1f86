#pragma once
#include <memory>

#include "engine/display/DisplayObject.h"

// A listener that calls one of `self`'s handlers while `self` lives. It holds `self` weakly:
// the objects that carry the listener (a clip's children, its timer) must not keep it alive.
template <class T>
engine::EventDispatcher::Handler memberHandler(T& self, void (T::*method)(engine::Event&)) {
    std::weak_ptr<engine::DisplayObject> weak = self.weak_from_this();
    return [weak, method](engine::Event& event) {
        if (auto alive = std::static_pointer_cast<T>(weak.lock())) ((*alive).*method)(event);
    };
}
