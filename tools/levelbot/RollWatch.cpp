/*
 * Groups losses of life into rolls by comparing each frame with the one before. A roll opens when
 * life drops and closes after kOffForEnd frames in a row without cabinDown, or at endRun.
 */
#include "tools/levelbot/RollWatch.h"

#include <algorithm>

void RollWatch::Summary::add(const Summary& other) {
    rolls += other.rolls;
    kicked += other.kicked;
    livesLost.insert(livesLost.end(), other.livesLost.begin(), other.livesLost.end());
}

double RollWatch::Summary::medianLives() const {
    if (livesLost.empty()) return 0;
    std::vector<int32_t> v = livesLost;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Losses of 1 and 2 give 1.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double RollWatch::Summary::shareAtMost(int32_t lives) const {
    if (livesLost.empty()) return 0;
    const auto n = std::count_if(livesLost.begin(), livesLost.end(),
                                 [lives](int32_t l) { return l <= lives; });
    return double(n) / double(livesLost.size());
}

void RollWatch::frame(double life, bool cabinDown, double recoveryLeft) {
    if (!started_) {
        started_ = true;
        life_ = life;
        lastRecovery_ = recoveryLeft;
    }
    if (life < life_ && !rolling_) {
        rolling_ = true;
        kicked_ = false;
        // life_ still holds the previous frame's value, so the hit that opens the roll is counted
        // in its loss.
        lifeAtStart_ = life_;
    }
    if (rolling_) {
        if (recoveryLeft <= 0 && lastRecovery_ > 0) kicked_ = true;
        offFrames_ = cabinDown ? 0 : offFrames_ + 1;
        if (offFrames_ >= kOffForEnd) {
            // endRoll works out the loss from life_, so it must be current first.
            life_ = life;
            endRoll();
        }
    }
    life_ = life;
    lastRecovery_ = recoveryLeft;
}

void RollWatch::endRun() {
    if (rolling_) endRoll();
    // Makes the next frame set a new baseline, so life is not compared across runs.
    started_ = false;
}

void RollWatch::endRoll() {
    ++summary_.rolls;
    if (kicked_) ++summary_.kicked;
    summary_.livesLost.push_back(int32_t(lifeAtStart_ - std::max(life_, 0.0)));
    rolling_ = false;
    offFrames_ = 0;
}
