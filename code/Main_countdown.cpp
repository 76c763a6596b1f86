// The level countdown on the platform clock, and its text.
#include <cmath>
#include <cstdio>

#include "code/Main.h"
#include "engine/time/Clock.h"

namespace {
std::string twoDigits(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}
}  // namespace

void Main::startTimer() {
    isTimerPaused = false;
    gameTime = levelDuration[size_t(currentLevel) - 1];
    prevTime = int32_t(engine::Clock::now());
}

void Main::updateTimer() {
    if (isTimerPaused) return;
    int32_t now = int32_t(engine::Clock::now());
    // The clock runs on past 2^31 ms (24.9 days) in a 32-bit field: the difference of two
    // readings is taken modulo 2^32, which holds across the wrap.
    gameTime -= int32_t(uint32_t(now) - uint32_t(prevTime));
    if (gameTime > 0) {
        setText(run_ ? run_->interfata : nullptr, "time",
                "Time: " + convertToHHMMSS(gameTime, false));
    } else {
        gameTime = 0;
        timeExpired();
    }
    prevTime = now;
}

void Main::pauseTimer() { isTimerPaused = true; }

void Main::resumeTimer() {
    if (!isTimerPaused) return;
    isTimerPaused = false;
    prevTime = int32_t(engine::Clock::now());
}

void Main::timeExpired() {
    if (run_) run_->gameOver = true;
}

std::string Main::convertToHHMMSS(double ms, bool hundredths) {
    int64_t s = int64_t(std::floor(ms / 1000));
    int64_t m = s / 60;
    if (m == 0) {
        if (!hundredths) return std::to_string(s) + "s";
        int64_t h = int64_t(std::floor((ms - 1000.0 * double(s)) / 10 + 0.5));
        if (h < 100) return std::to_string(s) + "." + twoDigits(h) + "s";
        // 995 ms and more round up to a whole second: carry it.
        ++s;
        if (s < 60) return std::to_string(s) + ".00s";
        m = s / 60;
    }
    return std::to_string(m) + "." + twoDigits(s - 60 * m) + "m";
}
