/*
 * Runs a small tile that shows the promotion panel's mini ads in turn and opens the link of the
 * one on show when clicked. It loads nothing itself: it reads the panel's pictures, entries, flags
 * and delay through the shared holder. The first frame hides the tile, shows a random ad if the
 * pictures are ready, and starts a timer whose ticks move to the next one. Leaving the stage stops
 * the timer and removes the listeners.
 */
#include "promo/_mobileSmallAd_43.h"

#include <iostream>

#include "promo/BigAdContainerHolder_133.h"
#include "promo/OutsideLink.h"
#include "root/ArtPart.h"
#include "root/MemberHandler.h"
#include "root/SharedState.h"

namespace {
const std::string kOwner = "mini ad";
}

_mobileSmallAd_43::_mobileSmallAd_43() {
    addFrameScript(1, [this] { onFirstFrame(); });
}

void _mobileSmallAd_43::onFirstFrame() {
    _timer = nullptr;
    isInit = false;
    _next = 0;
    // Registered under the name that deleteG later uses to remove it.
    addEventListener(engine::EventType::REMOVED_FROM_STAGE, "deleteG",
                     memberHandler(*this, &_mobileSmallAd_43::deleteG));
    initAD();
}

void _mobileSmallAd_43::initAD() {
    show(false);
    BigAdContainerHolder_133* mini = panel();
    if (!mini) {
        std::cerr << "mini ad: there is no promotion panel yet; the tile stays empty\n";
        return;
    }
    // Mini ads that are off now stay off for this tile, whatever later feeds say.
    if (!mini->mMiniAdsActive) return;
    // Without a ready batch the tile stays hidden for now, but the timer below still starts, so a
    // later tick can pick up pictures that arrive meanwhile.
    if (mini->mMiniAdsReady && mini->_totalMiniAd >= 1) {
        _next = int32_t(mini->randomNumber(0, mini->_totalMiniAd - 1));
        firstTime();
        SetImage(_next);
    }
    // The period is read once: a later feed's delay does not reach a running tile.
    startTimer(mini->_delayMiniAds);
}

void _mobileSmallAd_43::startTimer(int32_t delaySeconds) {
    // A negative delay makes no timer: the tile keeps what its first frame showed.
    if (delaySeconds < 0) return;
    // Seconds become milliseconds, so a delay of 5 gives 5000. Multiplying as a double keeps a
    // very large delay from overflowing 32 bits. A delay of 0 passes the check above and gives a
    // period of 0.
    _timer = engine::Timer::create(double(delaySeconds) * 1000, 0);
    _timer->addEventListener(engine::EventType::TIMER, "TimerListener",
                             memberHandler(*this, &_mobileSmallAd_43::TimerListener));
    _timer->start();
}

void _mobileSmallAd_43::TimerListener(engine::Event&) {
    BigAdContainerHolder_133* mini = panel();
    if (!mini || !mini->mMiniAdsReady || mini->_totalMiniAd <= 1) return;
    // The total is read afresh on each tick, so a list that has shrunk is handled too: at index 4
    // with 3 entries left, the next index is 0.
    _next = int64_t(_next) + 1 < int64_t(mini->_totalMiniAd) ? _next + 1 : 0;
    SetImage(_next);
}

void _mobileSmallAd_43::SetImage(int32_t i) {
    firstTime();
    // The old bitmap is kept until the new one is in the holder, then removed. On the first call
    // there is none to remove.
    lastAD = newAD;
    BigAdContainerHolder_133* mini = panel();
    const bool hasSlot = mini && i >= 0 && size_t(i) < mini->_loadersMiniAd.size();
    newAD = std::make_shared<engine::Bitmap>(hasSlot ? mini->_loadersMiniAd[size_t(i)] : nullptr);
    auto holder = part("adHolder");
    if (auto box = std::dynamic_pointer_cast<engine::Container>(holder)) {
        box->addChild(newAD);
        if (lastAD) box->removeChild(lastAD.get());
    }
    show(true);
    if (holder) {
        holder->setWidth(kPictureWidth);
        holder->setHeight(kPictureHeight);
    }
    if (mini && i >= 0 && size_t(i) < mini->_imagesMiniAd.size())
        _textMiniAd = mini->_imagesMiniAd[size_t(i)].LINK;
}

// Both initAD and SetImage call this; the flag lets only the first call add the click listener.
void _mobileSmallAd_43::firstTime() {
    if (isInit) return;
    isInit = true;
    if (auto holder = part("adHolder")) {
        holder->addEventListener(
            engine::EventType::CLICK, "MiniAd_MouseClickHandler",
            memberHandler(*this, &_mobileSmallAd_43::MiniAd_MouseClickHandler));
        holder->buttonMode = true;
    }
}

void _mobileSmallAd_43::MiniAd_MouseClickHandler(engine::Event&) {
    OutsideLink::open(_textMiniAd.value_or(""), kOwner);
}

// Once off the stage the tile must not go on changing pictures, so the timer is stopped as well as
// unhooked.
void _mobileSmallAd_43::deleteG(engine::Event&) {
    removeEventListener(engine::EventType::REMOVED_FROM_STAGE, "deleteG");
    if (auto holder = getChildByName("adHolder"))
        holder->removeEventListener(engine::EventType::CLICK, "MiniAd_MouseClickHandler");
    if (_timer) {
        _timer->stop();
        _timer->removeEventListener(engine::EventType::TIMER, "TimerListener");
    }
}

// The pointer is borrowed from the panel's parent. Callers ask for it anew each time, use it
// within one call and check for null, since the holder may not exist yet.
BigAdContainerHolder_133* _mobileSmallAd_43::panel() {
    const auto& holder = SharedState::bigAdContainer;
    return holder ? holder->child<BigAdContainerHolder_133>("container").get() : nullptr;
}

engine::DisplayObjectPtr _mobileSmallAd_43::part(const std::string& childName) const {
    return ArtPart::find(*this, childName, kOwner);
}

// The picture holder and its frame change together, so an empty tile shows no bare frame.
void _mobileSmallAd_43::show(bool shown) {
    for (const char* name : {"adHolder", "frame"}) {
        if (auto p = part(name)) p->visible = shown;
    }
}
