#pragma once

#include <cstdint>
#include <vector>

#include "tools/synth/Arranger.h"
#include "tools/synth/AudioBuffer.h"
#include "tools/synth/Drums.h"
#include "tools/synth/Note.h"
#include "tools/synth/Rng.h"
#include "tools/synth/Voices.h"

namespace synth {

// The in-game track: E minor at 144 beats a minute, doubled overdriven guitars, driving
// eighth-note bass, a rock beat and a lead line, about 34 seconds.
class RockTrack {
public:
    explicit RockTrack(uint64_t seed);

    AudioBuffer render();

private:
    enum class Section { kIntro, kVerse, kChorus, kOutro };
    struct Chord {
        int32_t guitar;
        int32_t bass;
    };

    static Section section(int32_t bar);
    static Chord chord(int32_t bar);
    double humanise(double beat);
    void drums(int32_t bar);
    void fill(double start);
    void guitar(int32_t bar);
    void guitarHit(int32_t root, double beat, double beats, double velocity, bool muted);
    void bass(int32_t bar);
    void melody();

    Rng rng_;
    Voices voices_;
    Drums drums_;
    Arranger arranger_;
};

}  // namespace synth
