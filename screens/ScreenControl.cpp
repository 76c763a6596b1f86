#include "screens/ScreenControl.h"

#include "engine/app/Services.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "root/ArtPart.h"
#include "root/MemberHandler.h"
#include "root/SharedState.h"

ScreenControl::ScreenControl() {
    addFrameScript(1, [this] { onFirstFrame(); });
    addEventListener(engine::EventType::REMOVED_FROM_STAGE, "removeEvents",
                     [this](engine::Event&) { removeEvents(); });
}

ScreenControl::~ScreenControl() = default;

void ScreenControl::constructed() { findPedals(); }

void ScreenControl::findPedals() {
    auto find = [this](std::shared_ptr<engine::MovieClip>& pedal, const char* name) {
        if (!pedal) pedal = ArtPart::findAs<engine::MovieClip>(*this, name, "the touch controls");
    };
    find(accPedal, "accPedal");
    find(backPedal, "backPedal");
    find(upPedal, "upPedal");
    find(downPedal, "downPedal");
}

std::array<ScreenControl::PedalRef, 4> ScreenControl::pedals() {
    return {{{accPedal.get(), &touchIDA, &SharedState::isUp},
             {backPedal.get(), &touchIDF, &SharedState::isDown},
             {upPedal.get(), &touchIDU, &SharedState::isRight},
             {downPedal.get(), &touchIDD, &SharedState::isLeft}}};
}

void ScreenControl::onFirstFrame() {
    // The set-up shifts the pedals: it must run once, however often frame 1 shows.
    if (setUp_) return;
    setUp_ = true;
    if (auto* input = engine::Services::get().input) input->setMode(engine::InputMode::TouchPoint);
    init();
}

std::string ScreenControl::listenerKey(const char* handler) const {
    // Keyed by instance: the control of the last run may still sit under a results screen when
    // the next one is made, and each must take off only its own listeners.
    return std::string("ScreenControl.") + handler + "@" +
           std::to_string(reinterpret_cast<uintptr_t>(this));
}

void ScreenControl::init() {
    touchIDA = touchIDF = touchIDU = touchIDD = kFree;
    removeEvents();
    listenStage_ = stage() ? stage() : engine::Services::get().stage;
    if (listenStage_) {
        // The stage may outlive this control: its handlers reach it only while it exists.
        auto forward = [this](void (ScreenControl::*handler)(engine::TouchEvent&)) {
            return guardedHandler(*this, [handler](ScreenControl& alive, engine::Event& e) {
                (alive.*handler)(static_cast<engine::TouchEvent&>(e));
            });
        };
        listenStage_->addEventListener(engine::EventType::TOUCH_BEGIN, listenerKey("TouchStart"),
                                       forward(&ScreenControl::TouchStart));
        listenStage_->addEventListener(engine::EventType::TOUCH_END, listenerKey("TouchEnd"),
                                       forward(&ScreenControl::TouchEnd));
    }
    // The tilt pedals keep their distance from the screen's left edge, the other two from its
    // right edge.
    int32_t offset = SharedState::STAGEOFFSETTO0;
    if (upPedal) upPedal->x += offset;
    if (downPedal) downPedal->x += offset;
    if (backPedal) backPedal->x -= offset;
    if (accPedal) accPedal->x -= offset;
}

void ScreenControl::TouchStart(engine::TouchEvent& e) {
    if (e.touchPointID == kFree) return;  // would look like a free pedal
    for (const PedalRef& p : pedals()) {
        if (!p.clip || *p.touchId != kFree) continue;
        // The pedal's box, not its drawn shape: a thumb near the edge still counts.
        if (!p.clip->getBounds(nullptr).contains(e.stageX, e.stageY)) continue;
        *p.flag = true;
        p.clip->gotoAndStop(2);
        *p.touchId = e.touchPointID;
        if (!SharedState::gameStarted) SharedState::gameStarted = true;
    }
}

void ScreenControl::TouchEnd(engine::TouchEvent& e) {
    if (e.touchPointID == kFree) return;  // would release every free pedal
    for (const PedalRef& p : pedals()) {
        if (!p.clip || *p.touchId != e.touchPointID) continue;
        *p.touchId = kFree;
        p.clip->gotoAndStop(1);
        *p.flag = false;
    }
}

void ScreenControl::removeEvents() {
    if (!listenStage_) return;
    listenStage_->removeEventListener(engine::EventType::TOUCH_BEGIN, listenerKey("TouchStart"));
    listenStage_->removeEventListener(engine::EventType::TOUCH_END, listenerKey("TouchEnd"));
    listenStage_ = nullptr;
}
