#pragma once
#include <cstdint>
#include <memory>

#include "engine/display/EventDispatcher.h"

namespace engine {

// A timer with a period and a repeat count (0: forever). Each period it sends "timer"; after
// the last repeat it stops and sends "timerComplete". Timers fire from Timer::tickAll, which
// the app calls once a frame, at most once per timer per frame.
class Timer : public EventDispatcher, public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> create(double delayMs, int32_t repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    void reset();  // stops and sets the count back to 0
    bool running() const { return running_; }
    int32_t currentCount() const { return count_; }
    double delay() const { return delay_; }
    int32_t repeatCount() const { return repeat_; }

    static void tickAll(int64_t nowMs);
    static void stopAll();

private:
    Timer(double delayMs, int32_t repeatCount);
    void tick(int64_t nowMs);

    double delay_;
    int32_t repeat_;
    int32_t count_ = 0;
    bool running_ = false;
    int64_t next_ = 0;
};

using TimerPtr = std::shared_ptr<Timer>;

}  // namespace engine
