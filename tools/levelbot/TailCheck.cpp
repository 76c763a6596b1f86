#include "tools/levelbot/TailCheck.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "code/Bike.h"
#include "code/LevelRun.h"
#include "engine/display/Container.h"
#include "harness/GameHarness.h"
#include "tools/levelbot/GroundScan.h"
#include "tools/levelbot/ScreenView.h"

namespace {

// Nose up by 60 to 120 degrees: on its tail (further over, it lies on its roof).
constexpr double kTailFrom = std::numbers::pi / 3;
constexpr double kTailTo = 2 * std::numbers::pi / 3;
// The ground the truck stands on is the first surface below this far above its back wheel's
// foot (not a higher piece of the level over it).
constexpr double kAboveFoot = 0.5;
constexpr char kFlame[] = "nosE";
constexpr int kGridAlong = 40;  // about 4 cm apart on a truck 1.7 m long
constexpr int kGridAcross = 16;

const engine::DisplayObject* artOf(b2Body* body) {
    return body ? reinterpret_cast<const engine::DisplayObject*>(body->GetUserData().pointer)
                : nullptr;
}

bool touchesGround(b2Body* wheel) {
    for (b2ContactEdge* e = wheel ? wheel->GetContactList() : nullptr; e; e = e->next)
        if (e->contact->IsTouching() && !e->contact->GetFixtureA()->IsSensor() &&
            !e->contact->GetFixtureB()->IsSensor())
            return true;
    return false;
}

// The chassis art without its boost flame, which reaches out behind it only while it burns.
engine::Rect bodyOnly(const engine::MovieClip& chassis) {
    engine::Rect r;
    for (const auto& part : chassis.children())
        if (part->name != kFlame) r = r.united(part->boundsInParent());
    return r;
}

// The points of a fine grid over the chassis art where it draws, boost flame aside: the body's
// own outline, not the box around it, whose empty corners (over the bed, under the nose) are
// no art that could sink.
std::vector<engine::Point> drawnChassis(const Bike& truck) {
    std::vector<engine::Point> out;
    const auto& chassis = truck.chassisClip();
    if (!chassis) return out;
    for (const auto& p : ScreenView::samples(bodyOnly(*chassis), chassis->concatenatedMatrix(),
                                             kGridAlong, kGridAcross)) {
        for (const auto& part : chassis->children()) {
            if (part->name == kFlame || !part->visible) continue;
            const auto* drawn = dynamic_cast<const engine::Container*>(part.get());
            if (drawn ? drawn->drawsAt(p) : part->hitsContent(p)) {
                out.push_back(p);
                break;
            }
        }
    }
    return out;
}

}  // namespace

std::vector<engine::Point> TailCheck::truckArt(const Bike& truck) {
    std::vector<engine::Point> out;
    if (const auto& chassis = truck.chassisClip())
        out = ScreenView::samples(bodyOnly(*chassis), chassis->concatenatedMatrix(), 10, 5);
    if (const auto* cabin = artOf(truck.bodyB3)) {
        const auto more = ScreenView::samples(*cabin, 8, 5);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

engine::Point TailCheck::toMetres(const GameHarness& game, engine::Point stage) {
    const LevelRun& run = *game.run();
    const engine::Point local = run.levelContainer->concatenatedMatrix().inverted().apply(stage);
    return {local.x / run.world_scale, local.y / run.world_scale};
}

void TailCheck::frame() {
    // A wrecked truck has lost its wheels' bearings: it tumbles, it does not stand.
    const LevelRun* run = game_.run();
    if (!run || !run->masina || !run->levelContainer || run->masina->isDead) return;
    const Bike& t = *run->masina;
    const double angle = std::remainder(t.bodyB->GetAngle(), 2 * std::numbers::pi);
    if (angle > -kTailFrom || angle < -kTailTo || !touchesGround(t.backWheel)) return;
    ++frames_;
    const double foot =
        t.backWheel->GetPosition().y + t.backWheel->GetFixtureList()->GetShape()->m_radius;
    for (const auto& p : drawnChassis(t)) {
        const engine::Point m = toMetres(game_, p);
        if (auto ground = ground_.groundBelow(m.x, foot - kAboveFoot))
            depth_ = std::max(depth_, m.y - *ground);
    }
}
