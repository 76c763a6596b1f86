#pragma once
#include <cstddef>
#include <vector>

#include "levels/LevelRecord.h"

// How many other built boxes of a table each built box meets, as the physics' broad phase sees
// them: the box's bounds fattened by the margin the physics adds. The cost of a level grows
// with this: a moving body among many overlapping boxes makes a contact, and a time-of-impact
// search, with each of them every frame.
class BoxOverlaps {
public:
    // The physics' own fattening of a box's bounds, in metres.
    static constexpr double kMargin = 0.1;

    // One count per record, in order; 0 for a record that builds no box.
    static std::vector<size_t> count(const LevelTable& table);
};
