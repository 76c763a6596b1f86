#pragma once

#include <complex>

namespace synth {

// A sine that dies away exponentially, made by turning a complex number a fixed step each
// sample: one multiply instead of a sin and an exp per sample, for the additive voices.
class DampedSine {
public:
    // decaySeconds <= 0 means the tone does not die away.
    DampedSine(double hz, double decaySeconds, double amplitude = 1.0);

    double next() {
        value_ *= step_;
        return value_.imag();
    }

private:
    std::complex<double> step_;
    std::complex<double> value_;
};

}  // namespace synth
