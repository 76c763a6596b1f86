#pragma once
#include "engine/display/DisplayObject.h"
#include "engine/display/Graphics.h"

namespace engine {

// Vector art: a display object that draws its Graphics.
class Shape : public DisplayObject {
public:
    Graphics graphics;

    Rect localBounds() const override { return graphics.bounds(); }
    bool hitsContent(Point stagePoint) const override;
};

}  // namespace engine
