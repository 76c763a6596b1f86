#pragma once
#include <cstdint>

namespace engine {

// The millisecond clock the game reads (milliseconds since the app started). In a window it is
// real time; in headless runs it is virtual, and frame n stands at floor(n * 1000 / 30).
class Clock {
public:
    static int64_t now();
    static void useVirtual(bool on);
    static bool isVirtual();
    static void setVirtualTime(int64_t ms);
    // Restarts the real clock's zero; tests use it.
    static void resetReal();
};

}  // namespace engine
