/*
 * Filters one sample at a time from five coefficients and the last two inputs and outputs. The set
 * calls turn a corner and q into coefficients through shape, and process runs them. Each stream
 * needs its own filter, as the history belongs to the signal that went through it.
 */
#include "tools/synth/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/synth/AudioBuffer.h"

namespace synth {

Biquad Biquad::lowpass(double freq, double q) {
    Biquad f;
    f.setLowpass(freq, q);
    return f;
}

Biquad Biquad::highpass(double freq, double q) {
    Biquad f;
    f.setHighpass(freq, q);
    return f;
}

Biquad Biquad::bandpass(double freq, double q) {
    Biquad f;
    f.setBandpass(freq, q);
    return f;
}

Biquad::Shape Biquad::shape(double freq, double q) {
    // Keep the corner safely below Nyquist so sweeps never blow up.
    const double f = std::clamp(freq, 10.0, kSampleRate * 0.45);
    // The corner as an angle per sample: after the clamp it lies between 0 and pi, so alpha is
    // positive for a positive q.
    const double w = 2.0 * std::numbers::pi * f / kSampleRate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

void Biquad::setLowpass(double freq, double q) {
    const Shape s = shape(freq, q);
    set((1 - s.cosW) / 2, 1 - s.cosW, (1 - s.cosW) / 2, 1 + s.alpha, -2 * s.cosW, 1 - s.alpha);
}

void Biquad::setHighpass(double freq, double q) {
    const Shape s = shape(freq, q);
    set((1 + s.cosW) / 2, -(1 + s.cosW), (1 + s.cosW) / 2, 1 + s.alpha, -2 * s.cosW, 1 - s.alpha);
}

void Biquad::setBandpass(double freq, double q) {
    const Shape s = shape(freq, q);
    set(s.alpha, 0, -s.alpha, 1 + s.alpha, -2 * s.cosW, 1 - s.alpha);
}

// Dividing by a0 here spares process a division per sample.
void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value moves first, or it would be lost.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

}  // namespace synth
