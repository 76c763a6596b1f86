#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/synth/Rng.h"

namespace synth {

// The pitched instruments of the two music tracks. Each call renders one note, release
// included, as mono samples.
class Voices {
public:
    explicit Voices(Rng& rng);

    static double frequency(int32_t midi);

    // Root, fifth and octave through an overdriven amp; muted gives the short chug.
    std::vector<double> powerChord(int32_t root, double seconds, double velocity, bool muted);
    std::vector<double> bass(int32_t midi, double seconds, double velocity);
    std::vector<double> lead(int32_t midi, double seconds, double velocity);
    std::vector<double> electricPiano(int32_t midi, double seconds, double velocity);
    std::vector<double> pluck(int32_t midi, double seconds, double velocity);
    std::vector<double> bell(int32_t midi, double seconds, double velocity);
    std::vector<double> roundBass(int32_t midi, double seconds, double velocity);

private:
    static size_t frames(double seconds);

    Rng& rng_;
};

}  // namespace synth
