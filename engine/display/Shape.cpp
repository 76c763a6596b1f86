#include "engine/display/Shape.h"

namespace engine {

bool Shape::hitsContent(Point stagePoint) const {
    Point local = globalToLocal(stagePoint);
    // Cheap reject on the bounds before the polygon walk.
    return graphics.bounds().contains(local.x, local.y) && graphics.hitTest(local);
}

}  // namespace engine
