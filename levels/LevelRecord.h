#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// One entry of a level table: a terrain segment, a speed pick-up or the finish band, as a box
// in metres of the level frame (x right, y down). The box is centred at (x, y), with half
// extent `width` along the axis at angle rotation + pi/2 and `height` across it.
struct LevelRecord {
    std::string name;  // "terrain", "nos", "nos1", "nos1d" or "finish"
    std::string type;  // "rectangle"; only such records are built
    bool sensor = false;
    int32_t bodyType = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double rotation = 0;
    int32_t d = 0;
    int32_t f = 0;
    int32_t rest = 0;
    // The segment's end points (terrain only), in a frame shifted by the level's end-point
    // offset; nothing at run time reads them.
    double firstX = std::numeric_limits<double>::quiet_NaN();
    double firstY = std::numeric_limits<double>::quiet_NaN();
    double lastX = std::numeric_limits<double>::quiet_NaN();
    double lastY = std::numeric_limits<double>::quiet_NaN();
    bool hasEndPoints = false;
};

using LevelTable = std::vector<LevelRecord>;
