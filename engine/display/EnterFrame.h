#pragma once
#include <cstddef>
#include <vector>

namespace engine {

class DisplayObject;

// Every display object with an enter-frame listener hears each frame, on the display list or
// not, in the order the listeners were first added.
class EnterFrame {
public:
    static void registerObject(DisplayObject* obj);
    static void unregister(DisplayObject* obj);
    static void broadcast();
    static size_t count();
};

}  // namespace engine
