#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/synth/Rng.h"

namespace synth {

// How one engine sounds: what each firing excites and how the cycle is shaped.
struct EngineSound {
    int32_t cycles;                  // loop length, in engine cycles
    int32_t firings;                 // firings in one cycle
    std::vector<double> resonances;  // Hz, ringing body tones each firing excites
    double ringMs;                   // how long those tones ring
    double subLevel;                 // a sine at the firing rate, the weight of the engine
    double noiseLevel;               // exhaust breath with each firing
    double noiseCutoff;
    double knockLevel;  // diesel clatter: a hard click at each injection
    double whineLevel;  // a gear or turbo whine
    double whineHz;
    double unevenness;  // how much the cylinders differ from each other
    double drive;       // saturation of the whole sound
    double cutoff;      // final low-pass
    double swell;       // depth of a slow rise and fall over the loop
};

// Engine loops built so they repeat without a click from the end back to the start, and
// also back to any whole number of engine cycles in (there only the slow swell steps by a
// percent or two): the sound is one engine cycle, made circular (tails wrap around, filters
// run until they settle), repeated. A cycle lasts 80 ms, the offset the game starts its
// engine loops at.
class EngineLoop {
public:
    static constexpr size_t kCycleFrames = 3528;

    explicit EngineLoop(Rng& rng);

    std::vector<double> render(const EngineSound& sound);

private:
    std::vector<double> cycle(const EngineSound& sound);
    void addFiring(std::vector<double>& cycle, const EngineSound& sound, size_t at, double level);
    void addWrapped(std::vector<double>& cycle, const std::vector<double>& burst, size_t at);
    static void addHarmonic(std::vector<double>& cycle, double hz, double level);
    static void centreAndScale(std::vector<double>& cycle);
    static void settleFilter(std::vector<double>& cycle, double cutoff);

    Rng& rng_;
};

}  // namespace synth
