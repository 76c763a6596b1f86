#pragma once

#include <vector>

#include "tools/synth/AudioBuffer.h"

namespace synth {

// A small room made of damped combs and allpasses: enough air to keep the tracks from
// sounding dry and boxy.
class Reverb {
public:
    Reverb(double roomSize, double damping);

    // The stereo wet signal for a mono send.
    AudioBuffer process(const std::vector<double>& send) const;

private:
    std::vector<double> channel(const std::vector<double>& send, size_t spread) const;

    double feedback_;
    double damping_;
};

}  // namespace synth
