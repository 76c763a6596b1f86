/*
 * Keeps a phase in 0..1 that each wave call reads and then moves on by one sample, so the pitch
 * can change between calls without a click. Layers need an oscillator each, as the calls share
 * that phase.
 */
#include "tools/synth/BlepOscillator.h"

#include <cmath>
#include <numbers>

#include "tools/synth/AudioBuffer.h"

namespace synth {

BlepOscillator::BlepOscillator(double phase) : phase_(phase - std::floor(phase)) {}

// Non-zero only within one sample of the wrap. In saw it turns the -1 at phase 0 into 0, halfway
// up the jump.
double BlepOscillator::blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

void BlepOscillator::advance(double dt) {
    phase_ += dt;
    phase_ -= std::floor(phase_);
}

double BlepOscillator::saw(double freq) {
    const double dt = freq / kSampleRate;
    const double v = 2.0 * phase_ - 1.0 - blep(phase_, dt);
    advance(dt);
    return v;
}

double BlepOscillator::square(double freq) {
    const double dt = freq / kSampleRate;
    // The square also falls at half a cycle, so that edge gets its own correction, with the
    // opposite sign.
    double half = phase_ + 0.5;
    half -= std::floor(half);
    const double v = (phase_ < 0.5 ? 1.0 : -1.0) + blep(phase_, dt) - blep(half, dt);
    advance(dt);
    return v;
}

double BlepOscillator::sine(double freq) {
    const double v = std::sin(2.0 * std::numbers::pi * phase_);
    advance(freq / kSampleRate);
    return v;
}

}  // namespace synth
