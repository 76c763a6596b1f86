#include "tools/synth/Envelope.h"

#include <cmath>

namespace synth {

Envelope::Envelope(double attack, double decay, double sustain, double release)
    : attack_(attack), decay_(decay), sustain_(sustain), release_(release) {}

double Envelope::held(double t) const {
    if (t < attack_) return t / attack_;
    return sustain_ + (1 - sustain_) * std::exp(-(t - attack_) / decay_);
}

double Envelope::at(double t, double noteSeconds) const {
    if (t < noteSeconds) return held(t);
    // The linear factor brings the tail to exactly zero, so a voice never ends on a step.
    const double after = t - noteSeconds;
    const double tail = 1 - after / (5 * release_);
    return tail <= 0 ? 0 : held(noteSeconds) * std::exp(-after / release_) * tail;
}

double Envelope::length(double noteSeconds) const { return noteSeconds + 5 * release_; }

}  // namespace synth
