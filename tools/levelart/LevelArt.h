#pragma once

#include <cstdint>
#include <string>

#include "levels/LevelRecord.h"
#include "tools/levelart/GroundArt.h"

namespace levelart {

// One level clip, `Level` followed by the level number, drawn from its table: the child `bg`
// (openings, scenery, ground, pick-ups; cached by the game) and the placeholder children the
// level set-up reads. Markers are invisible in the game; `showMarkers` draws them, for looking
// at the art.
class LevelArt {
public:
    LevelArt(int32_t level, const LevelTable& table, bool showMarkers);

    Json symbol() const { return symbol_; }
    // One line per placeholder, for the tool's report.
    const std::string& summary() const { return summary_; }

    // The drawing reaches this far below the lowest ground, and at least this deep.
    static constexpr double kFloorBelow = 9;
    static constexpr double kFloorAtLeast = 22;

private:
    int32_t level_;
    Json symbol_;
    std::string summary_;
};

}  // namespace levelart
