/*
 * Finds a level's look in a constant table with one entry per level.
 */
#include "levels/LevelLook.h"

#include <array>
#include <cstddef>

namespace {
using L = LevelLook::Look;
// Four looks in turn, so neighbouring levels differ.
constexpr std::array<L, 18> kLookOfLevel{L::Meadow, L::Meadow, L::Desert, L::Snow,   L::Meadow,
                                         L::Desert, L::Night,  L::Snow,   L::Desert, L::Meadow,
                                         L::Night,  L::Snow,   L::Desert, L::Meadow, L::Night,
                                         L::Snow,   L::Desert, L::Night};
}  // namespace

LevelLook::Look LevelLook::of(int32_t level) {
    if (level < 1 || level > 18) return Meadow;
    // Levels count from 1 and entries from 0, so level 7 reads entry 6, Night. The check above
    // keeps the index within 0 .. 17.
    return kLookOfLevel[static_cast<std::size_t>(level - 1)];
}
