#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levelart {

// The look of a level's ground: colours, the scenery that stands behind the road and the loose
// props that lie on it. Sizes are those of the symbols in props.json, in level-clip units.
struct Theme {
    struct Scenery {
        std::string symbol;
        double width;  // at scale 1, for spacing; the symbol stands on its registration point
        double smallest, largest;  // drawn at a scale between these
    };
    struct Prop {
        std::string symbol;
        char shape;           // 'C' a circle, 'B' a box
        std::string density;  // two digits: "03" is 0.3
        double width, height;
    };

    std::string name;
    std::string lip, lipDark;         // the surface band
    std::string earthTop, earthDeep;  // the fill, from the surface down
    std::string rock, rockDeep;       // the end walls' pillars
    std::string shelfUnder;           // the shaded underside of shelves
    std::string chasm;                // the inside of an opening
    std::string pebble;               // stones in the earth
    std::string outline;
    bool tufts;  // grass blades along the surface
    std::vector<Scenery> scenery;
    std::vector<Prop> props;

    static const Theme& forLevel(int32_t level);
};

}  // namespace levelart
