/*
 * Steps a 64-bit state by a fixed amount and scrambles it into repeatable doubles.
 */
#include "tools/levelart/Rng.h"

namespace levelart {

Rng::Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

// splitmix64
double Rng::uniform() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps 53 bits, which a double holds exactly, so the result stays under 1.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}

int32_t Rng::below(int32_t n) {
    if (n <= 1) return 0;
    return static_cast<int32_t>(uniform() * n);
}

}  // namespace levelart
