/*
 * Advances a 64-bit counter by a fixed step and scrambles it into each output, so equal seeds and
 * equal call order repeat the results.
 */
#include "tools/levelauthor/Rng.h"

namespace levelauthor {

uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Keeping 53 bits, what a double holds exactly, means 1.0 is never reached.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

int32_t Rng::below(int32_t n) {
    return n <= 1 ? 0 : static_cast<int32_t>(next() % static_cast<uint64_t>(n));
}

}  // namespace levelauthor
