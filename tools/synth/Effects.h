/*
 * Declares one-shot effects, each rendered into its own vector of samples by the public methods.
 * The generator is held by reference and not owned here, so it must outlive the object.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "tools/synth/Rng.h"
#include "tools/synth/Voices.h"

namespace synth {

// The short sounds: clicks, pick-ups, crashes and the carousel chain.
class Effects {
public:
    explicit Effects(Rng& rng);

    std::vector<double> button();
    std::vector<double> stars();
    std::vector<double> explosion();
    std::vector<double> saw();
    std::vector<double> collect();
    std::vector<double> laser();
    std::vector<double> chain();

private:
    std::vector<double> sparkles(size_t frames);
    void debris(std::vector<double>& out);
    void chainClick(std::vector<double>& out, size_t at, double level);

    Rng& rng_;
    Voices voices_;
};

}  // namespace synth
