/*
 * Handlers go on at the first frame under string keys, and the click passes an address read from
 * the settings at that moment to OutsideLink.
 */
#include "promo/facebookBtn_9.h"

#include "promo/OutsideLink.h"
#include "promo/PromoSettings.h"
#include "root/MemberHandler.h"

namespace {
const std::string kOwner = "social page button";
}

facebookBtn_9::facebookBtn_9() {
    addFrameScript(1, [this] { onFirstFrame(); });
}

void facebookBtn_9::onFirstFrame() {
    buttonMode = true;
    addEventListener(engine::EventType::CLICK, "faceB",
                     memberHandler(*this, &facebookBtn_9::faceB));
    addEventListener(engine::EventType::REMOVED_FROM_STAGE, "deleteG",
                     memberHandler(*this, &facebookBtn_9::deleteG));
}

void facebookBtn_9::faceB(engine::Event&) {
    OutsideLink::open(PromoSettings::get("socialPage", kOwner), kOwner);
}

void facebookBtn_9::deleteG(engine::Event&) {
    // Removal finds a handler by event type and key, so both strings must match those in
    // onFirstFrame.
    removeEventListener(engine::EventType::REMOVED_FROM_STAGE, "deleteG");
    removeEventListener(engine::EventType::CLICK, "faceB");
}
