#pragma once
#include <box2d/box2d.h>

// What wrecked a truck.
class WreckCause {
public:
    // Whether any part of the truck touches a saw blade: the wreck then came from it.
    static bool sawTouched(b2World& world);
};
