#pragma once
#include <cstdint>

// The look each level is drawn in. The level clips' ground and scenery (tools/levelart) and the
// backdrops behind a level (the frame of `Background` and `BackgroundF` with the look's number)
// both follow this one table, so that a night level has a night sky behind it.
class LevelLook {
public:
    enum Look : int32_t { Meadow = 1, Desert = 2, Snow = 3, Night = 4 };

    // The look of level 1 .. 18; the meadow for any other number.
    static Look of(int32_t level);
};
