#pragma once
#include <cstdint>

namespace engine {

class DisplayObject;

// A cheap hash of everything that decides how a subtree looks in its own space: the transforms,
// visibility and alpha of what it holds, frames, content versions, text and graphics. The root's
// own place, scale, rotation and alpha are left out: they only say where the pixels go.
class ContentSignature {
public:
    static uint64_t of(const DisplayObject& root);
};

}  // namespace engine
