#pragma once
#include <cstdint>

// The game's one source of random draws, shared by the root and the promotion panel. The draw
// is made from the engine's raw 32-bit words by our own arithmetic (no standard distribution,
// whose output differs between standard libraries), so a seeded run draws the same numbers on
// every machine.
class RandomSource {
public:
    // Starts the sequence over from `seed`; at start the seed comes from the system.
    static void seed(uint32_t seed);
    // Uniform on [0, 1), from 53 random bits: never reaches 1.
    static double unit();
    // floor(unit() * (1 + max - min)) + min: a whole number from min to max, both included.
    static double between(double min, double max);
};
