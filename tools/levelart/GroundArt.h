#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tools/levelart/Geometry.h"
#include "tools/levelart/PathBuilder.h"
#include "tools/levelart/Terrain.h"
#include "tools/levelart/TerrainLayers.h"
#include "tools/levelart/Theme.h"

namespace levelart {

using Json = nlohmann::ordered_json;

// Draws the ground of one level from its strips: the earth and shelves as one seamless fill,
// the surface band, the dark outline wherever earth meets air, the hanging walls, the end walls'
// pillars and the dark insides of the openings. Everything is in level-clip units (metres x 30),
// drawn 0.1 m above the planks' centre lines, where their top faces are.
class GroundArt {
public:
    GroundArt(const Terrain& terrain, const TerrainLayers& layers, const Theme& theme,
              uint64_t seed);

    // Shape items to draw behind the scenery (the openings' insides) and the ground itself.
    Json behind() const;
    Json ground() const;

    static constexpr double kScale = 30;       // units per metre
    static constexpr double kPlankHalf = 0.1;  // the planks' half thickness
    static Vec toUnits(Vec m) { return {m.x * kScale, (m.y - kPlankHalf) * kScale}; }

private:
    Json fill() const;
    Json pillars() const;
    Json bands() const;
    Json outline() const;
    Json hangingWalls() const;
    Json pebbles() const;
    Json tufts() const;
    void boundaryEdges(const TerrainLayers::Strip& l, const TerrainLayers::Strip& r,
                       class EdgeChainer& edges) const;
    Json linearFill(double y0, double y1, const std::string& c0, const std::string& c1) const;

    const Terrain& terrain_;
    const TerrainLayers& layers_;
    const Theme& theme_;
    uint64_t seed_;
};

}  // namespace levelart
