/*
 * Lets timers fire from one shared list of raw pointers, which each timer joins when built and
 * leaves when destroyed. The list owns nothing: a timer lives as long as its shared_ptr holders
 * do.
 */
#include "engine/time/Timer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/time/Clock.h"

namespace engine {

namespace {
std::vector<Timer*>& timers() {
    // Never destroyed: timers held by class-wide pointers outlive the other statics at exit.
    static auto* all = new std::vector<Timer*>();
    return *all;
}
}  // namespace

std::shared_ptr<Timer> Timer::create(double delayMs, int32_t repeatCount) {
    return std::shared_ptr<Timer>(new Timer(delayMs, repeatCount));
}

Timer::Timer(double delayMs, int32_t repeatCount)
    : delay_(std::max(1.0, delayMs)), repeat_(repeatCount) {
    timers().push_back(this);
}

Timer::~Timer() {
    auto& t = timers();
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
}

void Timer::start() {
    if (running_) return;
    running_ = true;
    next_ = Clock::now() + int64_t(std::ceil(delay_));
}

void Timer::stop() { running_ = false; }

void Timer::reset() {
    running_ = false;
    count_ = 0;
}

void Timer::tick(int64_t nowMs) {
    if (!running_ || nowMs < next_) return;
    ++count_;
    next_ += int64_t(std::ceil(delay_));
    // Counting from the last due time keeps lateness from adding up: due at 100 with delay 40, a
    // tick at 110 gives 140. A tick at 200 drops the missed periods and gives 240.
    if (next_ <= nowMs) next_ = nowMs + int64_t(std::ceil(delay_));
    bool last = repeat_ > 0 && count_ >= repeat_;
    // Cleared before the events go out, so a listener's start() is not undone.
    if (last) running_ = false;
    Event tickEvent(EventType::TIMER);
    dispatchEvent(tickEvent);
    if (last) {
        Event done(EventType::TIMER_COMPLETE);
        dispatchEvent(done);
    }
}

void Timer::tickAll(int64_t nowMs) {
    // Listeners may create or destroy timers, which changes the list, so the pass runs over weak
    // pointers.
    std::vector<std::weak_ptr<Timer>> due;
    for (Timer* t : timers())
        if (t->running_) due.push_back(t->weak_from_this());
    for (auto& w : due)
        if (auto t = w.lock()) t->tick(nowMs);
}

void Timer::stopAll() {
    for (Timer* t : timers()) t->running_ = false;
}

}  // namespace engine
