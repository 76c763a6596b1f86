#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tools/levelart/GroundArt.h"
#include "tools/levelart/Placements.h"
#include "tools/levelart/SpotFinder.h"
#include "tools/levelart/Terrain.h"
#include "tools/levelart/Theme.h"

namespace levelart {

// What stands behind the road: the theme's trees and rocks on plain ground, a sign pointing
// the way at the start, warning signs before the big lips and openings, and the chains the saw
// blades hang from. All of it goes into the cached ground layer, under the ground's surface.
class Scenery {
public:
    Scenery(int32_t level, const Terrain& terrain, const TerrainLayers& layers,
            const SpotFinder& spots, const Theme& theme, const Placements& placements);

    Json behindGround() const;  // scenery drawn before the ground, so the ground hides its feet

private:
    void addSigns(Json& out, std::vector<double>& taken) const;
    void addScenery(Json& out, std::vector<double>& taken) const;
    void addChains(Json& out) const;
    std::optional<double> signSpot(double from, double to,
                                   const std::function<bool(double)>& ok) const;
    bool belowHud(double x) const;  // a warning sign's face, while its road is on the screen
    Json instance(const std::string& symbol, double x, double y, double scale) const;
    bool free(double x, double half, const std::vector<double>& taken) const;

    int32_t level_;
    const Terrain& terrain_;
    const TerrainLayers& layers_;
    const SpotFinder& spots_;
    const Theme& theme_;
    const Placements& placements_;
};

}  // namespace levelart
