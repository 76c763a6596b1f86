#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "root/RandomSource.h"

// The draw is built from the engine's raw words only: with the standard engine's own default
// seed, its first two words are fixed by the C++ standard (3499211612, 581869302), so the first
// draw is the same with any standard library.
TEST(RandomSource, FirstDrawIsTheSameOnEveryStandardLibrary) {
    RandomSource::seed(5489);
    const double expected =
        (double(3499211612u >> 5) * 67108864.0 + double(581869302u >> 6)) / 9007199254740992.0;
    EXPECT_EQ(RandomSource::unit(), expected);
}

TEST(RandomSource, ASeedRepeatsItsSequence) {
    auto draws = [] {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) out.push_back(RandomSource::between(0, 1000));
        return out;
    };
    RandomSource::seed(42);
    const auto first = draws();
    RandomSource::seed(42);
    EXPECT_EQ(draws(), first);
    RandomSource::seed(43);
    EXPECT_NE(draws(), first);
}
