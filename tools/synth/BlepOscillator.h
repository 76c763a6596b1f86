#pragma once

namespace synth {

// Saw and square with polynomial band-limited steps: bright without the aliasing whistle a
// naive saw makes at higher notes.
class BlepOscillator {
public:
    explicit BlepOscillator(double phase = 0);

    double saw(double freq);
    double square(double freq);
    double sine(double freq);

private:
    static double blep(double t, double dt);
    void advance(double dt);

    double phase_;
};

}  // namespace synth
