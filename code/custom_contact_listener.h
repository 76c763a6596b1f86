#pragma once
#include <box2d/box2d.h>

#include <memory>

namespace engine {
class DisplayObject;
class Sound;
class SoundChannel;
}  // namespace engine

// The contact rules of a level run: one object for the whole app, given to every run's world.
// They know the bodies only by the names and properties of the clips the bodies carry, and
// turn contacts into game events: roof hits, the hazard, checkpoints, the finish, boosts and
// stars. Everything they change lives in Main, the truck and the clips.
class custom_contact_listener : public b2ContactListener {
public:
    custom_contact_listener();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    std::shared_ptr<engine::Sound> colectSnd;
    std::shared_ptr<engine::SoundChannel> colectCh;
    static std::shared_ptr<engine::Sound> nosSnd;
    static std::shared_ptr<engine::SoundChannel> nosCh;

private:
    using Clip = engine::DisplayObject;

    // Each rule looks at one order of the pair; the caller tries both.
    bool beginRules(Clip& a, Clip& b);
    void roofHit();
    void checkPoint(Clip& checkpoint);
    void hazard();
    void finish(Clip& chassis);
    void star(Clip& star);
    void boost(Clip& chassis, double value);
};
