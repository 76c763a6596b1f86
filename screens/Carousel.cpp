/*
 * Pages a strip of clips sideways while gears turn and each page's "anim" child sways.
 * openCarousel has to come before the rest, since it fills the parts that place, listen and the
 * step functions use. Arrow clicks and swipes all end in buttonClick, which changes the page
 * number and hands over to showStep. canClick shuts out further steps until the watched tween
 * ends. Two one-shot timers, one starting the other, chain the three swings, and deleteG takes off
 * handlers and timer when the screen leaves the stage.
 */
#include "screens/Carousel.h"

#include <iostream>

#include "engine/app/Services.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Timer.h"
#include "engine/tween/Tween.h"
#include "root/GameConstants.h"
#include "root/MemberHandler.h"
#include "root/SharedState.h"

namespace {
constexpr double kStepSeconds = 1.5;
constexpr double kFirstSwingSeconds = 0.5;
constexpr double kSecondSwingSeconds = 1;
constexpr double kRestSwingSeconds = 3;
// The second swing sets in 50 ms before the first one's 500 ms are over, and starts from the angle
// reached by then.
constexpr double kSecondSwingAfterMs = 450;
// Counted from the start of the second swing, so the rest swing begins 450 + 800 = 1250 ms into
// the step.
constexpr double kRestSwingAfterMs = 800;
const std::string kRemovedKey = "deleteG";
const std::string kPrevKey = "buttonClickedPrev";
const std::string kNextKey = "buttonClickedNext";
const std::string kGearsKey = "finishTw";
const std::string kSecondSwingKey = "timerListener";
const std::string kRestSwingKey = "timerListener1";
}  // namespace

// The removal handler captures plain this because weak_from_this is still empty during
// construction: a guarded handler made here would never run its body.
Carousel::Carousel(const CarouselSpec& spec, std::vector<std::string> rootButtons)
    : MenuScreen(spec.screen, std::move(rootButtons)), spec_(spec) {
    // Heard from the start: a screen taken away before its first frame came must not open later.
    addEventListener(engine::EventType::REMOVED_FROM_STAGE, kRemovedKey,
                     [this](engine::Event& e) { deleteG(e); });
}

Carousel::Handler Carousel::guarded(std::function<void(Carousel&, engine::Event&)> body) {
    return guardedHandler(*this, std::move(body));
}

std::string Carousel::owner() const { return std::string("the screen '") + spec_.screen + "'"; }

// ---------------------------------------------------------------- opening

bool Carousel::openCarousel() {
    // Opens at most once, and not at all after deleteG; false tells the caller that nothing was
    // set up.
    if (opened_ || gone_) return false;
    opened_ = true;
    auto& services = engine::Services::get();
    if (services.sound) ChainSnd = services.sound->library().get("Chain");
    // The level run's touch controls leave touch points on; the carousel pages by swipes.
    if (services.input) services.input->setMode(engine::InputMode::Gesture);
    canClick = true;
    findParts();
    return true;
}

void Carousel::findParts() {
    container = part<engine::MovieClip>(this, "container");
    pages.clear();
    anims.clear();
    // A missing page or anim is stored as nullptr, not skipped, so index i means page firstPage +
    // i in both lists.
    for (int32_t i = 0; i < pageCount(); ++i) {
        auto page = part<engine::MovieClip>(container.get(),
                                            spec_.pagePrefix + std::to_string(spec_.firstPage + i));
        pages.push_back(page);
        anims.push_back(page ? part<engine::DisplayObject>(page.get(), "anim") : nullptr);
    }
    prevBtn = part<engine::MovieClip>(this, "prevBtn");
    nextBtn = part<engine::MovieClip>(this, "nextBtn");
    for (size_t i = 0; i < gears.size(); ++i)
        gears[i] = part<engine::DisplayObject>(this, "roata" + std::to_string(i));
}

// Jumps to a page without tweens. k counts from 0: with firstPage 1, page 3 gives k = 2, so the
// strip sits two spacings to the left.
void Carousel::place(int32_t page) {
    int32_t k = page - spec_.firstPage;
    if (container) container->x = -spec_.spacing * k;
    for (auto& gear : gears)
        if (gear) gear->setRotation(spec_.gearStep * k);
}

std::string Carousel::swipeKey() const {
    // Keyed by instance: the stage is shared, and each screen takes off only its own handler.
    return "onSwipe@" + std::to_string(reinterpret_cast<uintptr_t>(this));
}

void Carousel::listen() {
    if (prevBtn)
        prevBtn->addEventListener(engine::EventType::CLICK, kPrevKey,
                                  guarded(&Carousel::buttonClickedPrev));
    if (nextBtn)
        nextBtn->addEventListener(engine::EventType::CLICK, kNextKey,
                                  guarded(&Carousel::buttonClickedNext));
    // The stage is remembered so that deleteG removes the swipe handler from the very object that
    // got it, whatever stage() returns by then.
    swipeStage_ = stage() ? stage() : engine::Services::get().stage;
    if (swipeStage_)
        swipeStage_->addEventListener(engine::EventType::GESTURE_SWIPE, swipeKey(),
                                      guarded([](Carousel& c, engine::Event& e) {
                                          c.onSwipe(static_cast<engine::GestureEvent&>(e));
                                      }));
}

// ---------------------------------------------------------------- a step

void Carousel::buttonClickedPrev(engine::Event&) { buttonClick(false); }

void Carousel::buttonClickedNext(engine::Event&) { buttonClick(true); }

void Carousel::onSwipe(engine::GestureEvent& gesture) {
    // 1 pages back and -1 pages forward; any other offset is ignored.
    if (gesture.offsetX == 1) buttonClick(false);
    if (gesture.offsetX == -1) buttonClick(true);
}

void Carousel::buttonClick(bool next) {
    if (!canClick) return;
    // Heard even when the step below moves nothing: the player swiped past an end.
    if (SharedState::soundOn) {
        if (ChainSnd) ChainCh = ChainSnd->play(0, 0, game::kChainVolume);
        SharedState::playClick();
    }
    // A reference: the += below changes the screen's own page number, which updateBtn then reads
    // back through pageInView.
    int32_t& page = pageInView();
    int32_t last = spec_.firstPage + pageCount() - 1;
    int32_t dir = 0;
    if (next && page < last) dir = 1;
    if (!next && page > spec_.firstPage) dir = -1;
    page += dir;
    updateBtn();
    if (dir == 0) return;
    // Locked before the step is shown, because animateStep sets canClick back to true at once when
    // it has no tween to wait for; locking afterwards would block paging for good.
    canClick = false;
    showStep(dir);
    stepped();
}

void Carousel::updateBtn() {
    int32_t page = pageInView();
    if (prevBtn) prevBtn->visible = page != spec_.firstPage;
    if (nextBtn) nextBtn->visible = page != spec_.firstPage + pageCount() - 1;
}

// Picks the angle the gears turn to, reduced by whole turns. The two directions use different
// formulas and limits, so the same page can have different targets.
double Carousel::gearTarget(int32_t page, int32_t dir) const {
    int32_t k = page - spec_.firstPage;
    if (dir > 0) {
        // With gearStep 120, k = 4 gives 480 and becomes 120, while k = 3 stays at 360.
        double target = spec_.gearStep * k;
        while (target > 360) target -= 360;
        return target;
    }
    // With gearStep 120, gearBackBase 0 and gearBackPivot 3, k = 0 gives -360 and becomes 0, while
    // k = 1 stays at -240.
    double target = spec_.gearBackBase - spec_.gearStep * (spec_.gearBackPivot - k);
    while (target <= -360) target += 360;
    return target;
}

// Expects page to be the new page already; strip and gears start from where they stand now.
void Carousel::animateStep(int32_t page, int32_t dir) {
    using engine::Tween;
    std::shared_ptr<Tween> strip;
    if (container)
        strip = Tween::start(container, "x", engine::Easing::backInOut, container->x,
                             -spec_.spacing * (page - spec_.firstPage), kStepSeconds);
    double target = gearTarget(page, dir);
    std::array<std::shared_ptr<Tween>, 3> turns;
    for (size_t i = 0; i < gears.size(); ++i)
        if (gears[i])
            turns[i] = Tween::start(gears[i], "rotation", engine::Easing::backInOut,
                                    gears[i]->rotation(), target, kStepSeconds);
    // The middle gear's end frees the next step; art without it lets the strip's end do so.
    myTween1 = turns[1] ? turns[1] : strip;
    if (myTween1)
        myTween1->addEventListener(engine::EventType::COMPLETE, kGearsKey,
                                   guarded(&Carousel::finishTw));
    else
        canClick = true;
    // dir is 1 or -1, so the art leans the opposite way when paging back.
    swing(spec_.swingFirst * dir, kFirstSwingSeconds, engine::Easing::regularInOut);
    // A step that had no tween frees the next one at once, so the previous step's timer may still
    // be pending and would swing the art in the old direction.
    dropTimer();
    myTimer = engine::Timer::create(kSecondSwingAfterMs, 1);
    myTimer->addEventListener(engine::EventType::TIMER, kSecondSwingKey, timerListener(dir));
    myTimer->start();
}

void Carousel::swing(double target, double seconds, const engine::EasingFn& easing) {
    // Swings the anims of all pages, not just the one in view, so a page sliding in is already
    // moving.
    for (auto& anim : anims)
        if (anim) engine::Tween::start(anim, "rotation", easing, anim->rotation(), target, seconds);
}

// Builds the handler instead of being one, so that the step's direction travels with it to the
// second swing.
Carousel::Handler Carousel::timerListener(int32_t dir) {
    return guarded([dir](Carousel& c, engine::Event&) {
        c.swing(c.spec_.swingSecond * dir, kSecondSwingSeconds, engine::Easing::regularInOut);
        c.dropTimer();
        // The same field now holds the follow-up timer, so dropTimer can cancel the chain at
        // either stage.
        c.myTimer = engine::Timer::create(kRestSwingAfterMs, 1);
        c.myTimer->addEventListener(engine::EventType::TIMER, kRestSwingKey,
                                    c.guarded(&Carousel::timerListener1));
        c.myTimer->start();
    });
}

void Carousel::timerListener1(engine::Event&) {
    dropTimer();
    // Back to upright; the elastic easing overshoots 0 and settles on it.
    swing(0, kRestSwingSeconds, engine::Easing::elasticOut);
}

void Carousel::finishTw(engine::Event&) {
    // The listener goes with its tween; the next step registers anew on the tween it creates.
    if (myTween1) myTween1->removeEventListener(engine::EventType::COMPLETE, kGearsKey);
    canClick = true;
}

// ---------------------------------------------------------------- clean-up

void Carousel::dropTimer() {
    // Null until the first step. Both keys are removed below because the timer may be from either
    // stage of the chain.
    if (!myTimer) return;
    myTimer->stop();
    myTimer->removeEventListener(engine::EventType::TIMER, kSecondSwingKey);
    myTimer->removeEventListener(engine::EventType::TIMER, kRestSwingKey);
}

void Carousel::deleteG(engine::Event&) {
    // Keeps openCarousel from opening a screen whose first frame comes after its removal.
    gone_ = true;
    removeEventListener(engine::EventType::REMOVED_FROM_STAGE, kRemovedKey);
    if (prevBtn) prevBtn->removeEventListener(engine::EventType::CLICK, kPrevKey);
    if (nextBtn) nextBtn->removeEventListener(engine::EventType::CLICK, kNextKey);
    if (myTween1) myTween1->removeEventListener(engine::EventType::COMPLETE, kGearsKey);
    dropTimer();
    if (swipeStage_) swipeStage_->removeEventListener(engine::EventType::GESTURE_SWIPE, swipeKey());
    swipeStage_ = nullptr;
    // The chain sound would otherwise play on after the screen has gone; the click sound is left
    // to finish.
    if (ChainCh) ChainCh->stop();
}
