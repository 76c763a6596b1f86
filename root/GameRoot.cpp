/*
 * Climbs the display parents, cross-casting each object to find the first that is also a GameRoot.
 */
#include "root/GameRoot.h"

#include "engine/display/Container.h"
#include "engine/display/DisplayObject.h"

GameRoot* GameRoot::of(const engine::DisplayObject& object) {
    for (const engine::DisplayObject* o = &object; o; o = o->parent()) {
        if (auto* root = dynamic_cast<GameRoot*>(const_cast<engine::DisplayObject*>(o)))
            return root;
    }
    return nullptr;
}
