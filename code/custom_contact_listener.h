#pragma once
#include <box2d/box2d.h>

#include <memory>

namespace engine {
class DisplayObject;
class Sound;
class SoundChannel;
}  // namespace engine

class LevelRun;

// The contact rules of a level run, given to its world. They know the bodies only by the names
// and properties of the clips the bodies carry, and turn contacts into game events: roof hits,
// the hazard, checkpoints, the finish, boosts and stars. Everything they change lives in their
// run, its truck and the clips.
class custom_contact_listener : public b2ContactListener {
public:
    explicit custom_contact_listener(LevelRun& run);

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    std::shared_ptr<engine::Sound> colectSnd;
    std::shared_ptr<engine::SoundChannel> colectCh;
    // The run's, like the rules: nothing of a run outlives it.
    std::shared_ptr<engine::Sound> nosSnd;
    std::shared_ptr<engine::SoundChannel> nosCh;

private:
    using Clip = engine::DisplayObject;

    LevelRun& run_;

    // Each rule looks at one order of the pair; the caller tries both.
    bool beginRules(Clip& a, Clip& b);
    void roofHit();
    void checkPoint(Clip& checkpoint);
    void hazard();
    void finish(Clip& chassis);
    void star(Clip& star);
    void boost(Clip& chassis, double value);
};
