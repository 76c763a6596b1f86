#include "tools/levelbot/PlainDriver.h"

PlainDriver::PlainDriver(engine::InputSystem& input, const Options& options)
    : pad_(input), options_(options), dice_(options.tiltSeed.value_or(0)) {
    want_.up = true;
}

void PlainDriver::drive(int64_t frame) {
    // The draws are taken from the raw generator, not a distribution, whose results the
    // standard leaves to each library.
    if (options_.tiltSeed && frame >= nextTilt_) {
        const uint32_t tilt = dice_() % 3;
        want_.left = tilt == 1;
        want_.right = tilt == 2;
        nextTilt_ = frame + kShortestTilt + int64_t(dice_() % (kLongestTilt - kShortestTilt + 1));
    }
    pad_.hold(want_);
    if (options_.pressAgainEvery > 0 && frame > 0 && frame % options_.pressAgainEvery == 0)
        pad_.pressUpAgain();
}
