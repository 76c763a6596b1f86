/*
 * Advances a 64-bit state by a fixed step per draw and scrambles a copy; unsigned overflow wraps
 * by design.
 */
#include "tools/synth/Rng.h"

namespace synth {

Rng::Rng(uint64_t seed) : state_(seed) {}

uint64_t Rng::next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, so the largest result stays below 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double Rng::bipolar() { return uniform() * 2.0 - 1.0; }

double Rng::range(double low, double high) { return low + (high - low) * uniform(); }

}  // namespace synth
