#pragma once

#include <vector>

#include "tools/synth/Rng.h"

namespace synth {

// Drum hits, each rendered fresh (new noise every time) so repeated hits do not sound stamped.
class Drums {
public:
    explicit Drums(Rng& rng);

    std::vector<double> kick(double velocity);
    std::vector<double> snare(double velocity);
    std::vector<double> hat(double velocity, bool open);
    std::vector<double> crash(double velocity);
    std::vector<double> clap(double velocity);
    std::vector<double> shaker(double velocity);

private:
    std::vector<double> noise(double seconds);

    Rng& rng_;
};

}  // namespace synth
