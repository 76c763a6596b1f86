/*
 * Answers now() from one shared state: either the steady clock counted from a zero point, or a
 * millisecond value the caller sets by hand.
 */
#include "engine/time/Clock.h"

#include <chrono>

namespace engine {

namespace {
struct ClockState {
    bool virtualTime = false;
    int64_t virtualMs = 0;
    std::chrono::steady_clock::time_point zero = std::chrono::steady_clock::now();
};
// Built on first use, so real time counts from the first call of any Clock method until
// resetReal() moves the zero.
ClockState& state() {
    static ClockState s;
    return s;
}
}  // namespace

int64_t Clock::now() {
    auto& s = state();
    if (s.virtualTime) return s.virtualMs;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 s.zero)
        .count();
}

void Clock::useVirtual(bool on) { state().virtualTime = on; }
bool Clock::isVirtual() { return state().virtualTime; }
void Clock::setVirtualTime(int64_t ms) { state().virtualMs = ms; }
void Clock::resetReal() { state().zero = std::chrono::steady_clock::now(); }

}  // namespace engine
