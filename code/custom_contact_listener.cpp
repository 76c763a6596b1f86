#include "code/custom_contact_listener.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <string>

#include "code/Bike.h"
#include "code/LevelRun.h"
#include "engine/app/Services.h"
#include "engine/display/TextField.h"
#include "engine/sound/SoundSystem.h"
#include "root/BodyNames.h"
#include "root/GameConstants.h"
#include "root/NumberText.h"
#include "root/SharedState.h"

namespace {

constexpr double kNos = 20;
constexpr double kNos1 = 34;

// A contact whose rule meets something missing (no truck, no head-up display, a clip without
// its flame) is dropped there; the next contact is handled as usual.
struct ContactFault {};

template <class T>
T& need(T* p) {
    if (!p) throw ContactFault{};
    return *p;
}

template <class T>
T& need(const std::shared_ptr<T>& p) {
    return need(p.get());
}

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

engine::DisplayObject* clipOf(b2Fixture* fixture) {
    return reinterpret_cast<engine::DisplayObject*>(fixture->GetBody()->GetUserData().pointer);
}

void setLifeText(LevelRun& run, const std::string& text) {
    auto field = need(run.interfata).child<engine::TextField>("life");
    need(field).setText(text);
}

std::shared_ptr<engine::Sound> librarySound(const char* name) {
    auto* sound = engine::Services::get().sound;
    return sound ? sound->library().get(name) : nullptr;
}

const auto kWheelsAndChassis = {body::kFrontWheel, body::kBackWheel, body::kChassis};

}  // namespace

custom_contact_listener::custom_contact_listener(LevelRun& run) : run_(run) {
    colectSnd = librarySound("Colect");
    nosSnd = librarySound("Laser");
}

void custom_contact_listener::BeginContact(b2Contact* contact) {
    engine::DisplayObject* a = clipOf(contact->GetFixtureA());
    engine::DisplayObject* b = clipOf(contact->GetFixtureB());
    if (!a || !b) return;
    try {
        if (!beginRules(*a, *b)) beginRules(*b, *a);
    } catch (const ContactFault&) {
        // The steps done before the fault stand; the rest of this contact is dropped.
    } catch (const std::exception& e) {
        // Likewise for a fault from below (a sound that cannot start, say), which is told.
        std::cerr << "contact rules: " << a->name << " and " << b->name << ": " << e.what()
                  << "; the rest of this contact is dropped\n";
    }
}

void custom_contact_listener::EndContact(b2Contact* contact) {
    engine::DisplayObject* a = clipOf(contact->GetFixtureA());
    engine::DisplayObject* b = clipOf(contact->GetFixtureB());
    if (!a || !b) return;
    if ((a->name == body::kCabin && b->name == body::kTerrain) ||
        (b->name == body::kCabin && a->name == body::kTerrain))
        if (run_.masina) run_.masina->isOnBack = false;
}

// Tries every rule with `a` in the rule's first role and `b` in its other role, in the order
// of the rules; a pair of names can match one rule at most.
bool custom_contact_listener::beginRules(Clip& a, Clip& b) {
    const std::string& first = a.name;
    const std::string& other = b.name;
    if (first == body::kCabin && other == body::kTerrain) {
        roofHit();
    } else if (isOneOf(first, kWheelsAndChassis) && other == body::kCheckPoint) {
        checkPoint(b);
    } else if (isOneOf(first, kWheelsAndChassis) && other == body::kDeath) {
        run_.fall = true;
    } else if (isOneOf(first, kWheelsAndChassis) && other == body::kHazard) {
        hazard();
    } else if (first == body::kChassis && other == body::kFinish) {
        finish(a);
    } else if (first == body::kBot && other == body::kFinish) {
        a.setProp(prop::kFinished, 1);
    } else if (isOneOf(first,
                       {body::kCabin, body::kChassis, body::kFrontWheel, body::kBackWheel}) &&
               other == body::kStar) {
        star(b);
    } else if (first == body::kChassis && other == body::kNos) {
        boost(a, kNos);
    } else if (first == body::kChassis && other == body::kNos1) {
        boost(a, kNos1);
    } else {
        return false;
    }
    return true;
}

// Each new touch of the cabin on the ground costs a life; the last one wrecks the truck.
void custom_contact_listener::roofHit() {
    Bike& truck = need(run_.masina);
    truck.life -= 1;
    truck.isOnBack = true;
    if (truck.life <= 0) {
        run_.fall = true;
        truck.detachBiker();
    }
    if (truck.life >= 0) setLifeText(run_, NumberText::of(truck.life));
}

void custom_contact_listener::checkPoint(Clip& checkpoint) {
    if (checkpoint.prop(prop::kHit) != 0) return;
    checkpoint.setProp(prop::kHit, 1);
    run_.fallNr += 1;
}

void custom_contact_listener::hazard() {
    Bike& truck = need(run_.masina);
    truck.life = 0;
    run_.fall = true;
    truck.detachBikerC();
    setLifeText(run_, "0");
}

void custom_contact_listener::finish(Clip& chassis) {
    run_.levelPass = true;
    chassis.setProp(prop::kFinished, 1);
}

void custom_contact_listener::star(Clip& star) {
    if (!star.visible) return;
    star.visible = false;
    run_.stars += 1;
    run_.updateStars();
    if (SharedState::soundOn && colectSnd) colectCh = colectSnd->play(0, 0, game::kColectVolume);
}

// The boost is set, not added. Its sound plays only when the flame is out at the touch, so the
// chassis's second box touching the same sensor in the same step stays silent.
void custom_contact_listener::boost(Clip& chassis, double value) {
    auto& clip = need(dynamic_cast<engine::MovieClip*>(&chassis));
    auto& flame = need(clip.child<engine::MovieClip>("nosE"));
    if (SharedState::soundOn && flame.currentFrame() != 2 && nosSnd)
        nosCh = nosSnd->play(0, 0, game::kNosVolume);
    chassis.setProp(prop::kNos, value);
    flame.gotoAndStop(2);
}
