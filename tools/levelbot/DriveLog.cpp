#include "tools/levelbot/DriveLog.h"

#include <algorithm>

namespace {
// Lives lost less than this many frames apart belong to one crash.
constexpr size_t kCrashGap = 90;
// Looking back for the take-off, no further than this.
constexpr size_t kLookBack = 210;
// Frames on both wheels that make the truck steady again.
constexpr size_t kSteady = 10;
}  // namespace

std::optional<DriveLog::Trouble> DriveLog::trouble(bool stuck) const {
    if (samples_.size() < 2) return std::nullopt;
    size_t frame = worstCrash();
    if (frame == 0 && stuck) frame = lastProgress();
    if (frame == 0) frame = samples_.size() - 1;
    return takeOffBefore(frame);
}

// The first frame of the crash that cost most lives (the later one of equals); 0 if none.
size_t DriveLog::worstCrash() const {
    size_t best = 0, bestLost = 0;
    size_t start = 0, lost = 0, last = 0;
    for (size_t i = 1; i < samples_.size(); ++i) {
        const double drop = samples_[i - 1].life - samples_[i].life;
        if (drop <= 0) continue;
        if (lost == 0 || i - last > kCrashGap) {
            start = i;
            lost = 0;
        }
        lost += size_t(drop);
        last = i;
        if (lost >= bestLost) {
            bestLost = lost;
            best = start;
        }
    }
    return best;
}

// The frame at which the truck got furthest.
size_t DriveLog::lastProgress() const {
    size_t best = 0;
    for (size_t i = 1; i < samples_.size(); ++i)
        if (samples_[i].x > samples_[best].x + 0.3) best = i;
    return best;
}

// Back from `frame` to the last time the truck ran on both wheels for a while: the first
// take-off after that. Without one, where the truck was a second before.
DriveLog::Trouble DriveLog::takeOffBefore(size_t frame) const {
    const size_t from = frame > kLookBack ? frame - kLookBack : 1;
    size_t steady = 0;
    size_t takeOff = 0;
    for (size_t i = frame; i >= from && i > 0; --i) {
        if (samples_[i].airborne && !samples_[i - 1].airborne) takeOff = i - 1;
        steady = samples_[i].bothDown ? steady + 1 : 0;
        if (steady >= kSteady && takeOff) break;
    }
    if (takeOff) return {samples_[takeOff].x, samples_[takeOff].speed};
    const size_t before = frame > 30 ? frame - 30 : 0;
    return {samples_[before].x, samples_[before].speed};
}
