/*
 * Wires the fixture's own services into the engine's shared ones and moves time by hand. Both
 * frame and the tests go through stepTo, which keeps nowMs_ and the virtual clock equal. runUntil
 * repeats whole frames, so it moves the clock, as does settle, while waitFor leaves it alone.
 */
#include "support/PromoFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/Services.h"
#include "engine/display/MovieClip.h"
#include "engine/time/Clock.h"
#include "engine/time/Timer.h"
#include "engine/tween/Tween.h"
#include "harness/GameHarness.h"
#include "root/RandomSource.h"

void PromoFixture::SetUp() {
    GameHarness::resetShared();
    engine::Tween::stopAll();
    engine::Timer::stopAll();
    engine::MovieClip::drainScripts();
    engine::Clock::useVirtual(true);
    engine::Clock::setVirtualTime(nowMs_);
    settings_.set("feedServer", server_.address());
    auto& services = engine::Services::get();
    services.http = &http_;
    services.urls = &urls_;
    services.settings = &settings_;
}

void PromoFixture::TearDown() {
    auto& services = engine::Services::get();
    // The shared services hold pointers to this fixture's members, which die with it.
    services.http = nullptr;
    services.urls = nullptr;
    services.settings = nullptr;
    GameHarness::resetShared();
    engine::Tween::stopAll();
    engine::Timer::stopAll();
    engine::Clock::useVirtual(false);
}

void PromoFixture::frame() {
    http_.poll();
    engine::MovieClip::drainScripts();
    stepTo(nowMs_ + 33);
}

void PromoFixture::stepTo(int64_t ms) {
    nowMs_ = ms;
    // The clock moves first, so timer and tween code that reads it sees the new time. A long step
    // is one jump: from 0 to 1000 ticks the timers once, with 1000.
    engine::Clock::setVirtualTime(ms);
    engine::Timer::tickAll(ms);
    engine::Tween::stepAll(ms);
    engine::MovieClip::drainScripts();
}

bool PromoFixture::runUntil(const std::function<bool()>& done, int budget) {
    for (int i = 0; i < budget; ++i) {
        // Testing first means a condition that already holds costs no frame. The full default
        // budget moves the clock 4000 x 33 ms, or 132 s.
        if (done()) return true;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool PromoFixture::waitFor(const std::function<bool()>& done, int budget) {
    for (int i = 0; i < budget; ++i) {
        if (done()) return true;
        http_.poll();
        engine::MovieClip::drainScripts();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool PromoFixture::settle() {
    return runUntil([this] { return http_.inFlight() == 0; });
}

void PromoFixture::rigDraw(BigAdContainerHolder_133& panel, int32_t index, int32_t total) {
    // Tries seeds until one draws the index, which must lie in 0 to total - 1 or the search never
    // ends.
    for (uint32_t seed = 1;; ++seed) {
        RandomSource::seed(seed);
        if (int32_t(panel.randomNumber(0, total - 1)) == index) {
            // The trial draw used up the first number, so seeding again makes the panel's next
            // draw repeat it.
            RandomSource::seed(seed);
            return;
        }
    }
}

void PromoFixture::click(const engine::DisplayObjectPtr& target) {
    engine::MouseEvent event(engine::EventType::CLICK, 0, 0);
    target->dispatchEvent(event);
}

std::vector<std::string> PromoFixture::requested() const {
    return {http_.requested().begin(), http_.requested().end()};
}

size_t PromoFixture::imageRequests() const {
    const auto all = requested();
    return size_t(std::count_if(all.begin(), all.end(), [](const std::string& url) {
        return url.find(kFeedPath) == std::string::npos;
    }));
}
