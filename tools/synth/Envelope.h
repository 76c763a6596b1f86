#pragma once

namespace synth {

// Attack, exponential decay towards a sustain level, exponential release after the note ends.
class Envelope {
public:
    Envelope(double attack, double decay, double sustain, double release);

    double at(double t, double noteSeconds) const;
    // How long a note lasts with its release rung out.
    double length(double noteSeconds) const;

private:
    double held(double t) const;

    double attack_;
    double decay_;
    double sustain_;
    double release_;
};

}  // namespace synth
