#pragma once
#include <box2d/box2d.h>

// The contact rules of a level run: one object for the whole app, given to every run's world.
class custom_contact_listener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
};
