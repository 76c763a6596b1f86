#include "tools/synth/DampedSine.h"

#include <cmath>
#include <numbers>

#include "tools/synth/AudioBuffer.h"

namespace synth {

DampedSine::DampedSine(double hz, double decaySeconds, double amplitude)
    : step_(std::polar(decaySeconds > 0 ? std::exp(-1.0 / (decaySeconds * kSampleRate)) : 1.0,
                       2.0 * std::numbers::pi * hz / kSampleRate)),
      // One step before zero phase, so the first sample is the sine's zero crossing.
      value_(std::complex<double>(amplitude, 0.0) / step_) {}

}  // namespace synth
