#pragma once

#include <cstdint>

namespace levelart {

// A small seeded generator, so the art comes out the same on every run.
class Rng {
public:
    explicit Rng(uint64_t seed);
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int32_t below(int32_t n);

private:
    uint64_t state_;
};

}  // namespace levelart
