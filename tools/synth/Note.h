#pragma once

#include <cstdint>

namespace synth {

// One melody note: where it starts in its bar and how long it is, in beats.
struct Note {
    double beat;
    double beats;
    int32_t midi;
};

}  // namespace synth
