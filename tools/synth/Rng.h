#pragma once

#include <cstdint>

namespace synth {

// Small seeded generator (splitmix64): the same seed gives the same sounds on every machine,
// which the standard distributions do not promise.
class Rng {
public:
    explicit Rng(uint64_t seed);

    uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [-1, 1).
    double bipolar();
    double range(double low, double high);

private:
    uint64_t state_;
};

}  // namespace synth
