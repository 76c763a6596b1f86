#include "root/RandomSource.h"

#include <cmath>
#include <random>

namespace {
// std::mt19937's words are fixed by the standard, unlike the distributions built on it.
std::mt19937& engineOf() {
    static std::mt19937 words{std::random_device{}()};
    return words;
}
}  // namespace

void RandomSource::seed(uint32_t seed) { engineOf().seed(seed); }

double RandomSource::unit() {
    const double high = double(engineOf()() >> 5);
    const double low = double(engineOf()() >> 6);
    return (high * 67108864.0 + low) / 9007199254740992.0;
}

double RandomSource::between(double min, double max) {
    return std::floor(unit() * (1 + max - min)) + min;
}
