#pragma once

#include <cstdint>

#include "tools/synth/Arranger.h"
#include "tools/synth/AudioBuffer.h"
#include "tools/synth/Drums.h"
#include "tools/synth/Rng.h"
#include "tools/synth/Voices.h"

namespace synth {

// The menu track: G major at 112 beats a minute, electric piano, plucked arpeggios, a round
// bass, light drums and a bell tune, about 36 seconds.
class MenuTrack {
public:
    explicit MenuTrack(uint64_t seed);

    AudioBuffer render();

private:
    double humanise(double beat);
    void piano(int32_t bar);
    void arpeggio(int32_t bar);
    void bass(int32_t bar);
    void drums(int32_t bar);
    void tune();

    Rng rng_;
    Voices voices_;
    Drums drums_;
    Arranger arranger_;
};

}  // namespace synth
