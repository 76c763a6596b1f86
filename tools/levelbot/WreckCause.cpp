/*
 * Walks the physics world's contact list for a touching pair in which either body's display object
 * carries the hazard name; bodies without a display object are skipped.
 */
#include "tools/levelbot/WreckCause.h"

#include "engine/display/DisplayObject.h"
#include "root/BodyNames.h"

bool WreckCause::sawTouched(b2World& world) {
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()}) {
            auto* clip =
                reinterpret_cast<const engine::DisplayObject*>(f->GetBody()->GetUserData().pointer);
            if (clip && clip->name == body::kHazard) return true;
        }
    }
    return false;
}
