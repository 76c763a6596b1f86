#include "tools/levelart/LevelArt.h"

#include <cmath>
#include <cstdio>

#include "tools/levelart/PickupArt.h"
#include "tools/levelart/Placements.h"
#include "tools/levelart/Scenery.h"
#include "tools/levelart/SpotFinder.h"
#include "tools/levelart/Terrain.h"
#include "tools/levelart/TerrainLayers.h"
#include "tools/levelart/Theme.h"

namespace levelart {

namespace {

double round2(double v) { return std::round(v * 100) / 100; }

Json markerShape() {
    Json item;
    item["circle"] = Json::array({0, 0, 6});
    item["fill"] = "#ff3b5c";
    item["stroke"] = Json::array({1.5, "#1f1d36"});
    return Json::array({item});
}

Json placeholder(const Placements::Placeholder& p, bool show) {
    Json child;
    child["name"] = p.name;
    if (p.symbol.empty()) {
        child["shape"] = markerShape();
    } else {
        child["symbol"] = p.symbol;
    }
    child["x"] = round2(p.x * GroundArt::kScale);
    child["y"] = round2(p.y * GroundArt::kScale);
    // Markers only: the set-up hides the start and blade placeholders, and draws the props and
    // checkpoints with clips of their own over the placeholders it leaves in place.
    if (!show) child["alpha"] = 0;
    return child;
}

}  // namespace

LevelArt::LevelArt(int32_t level, const LevelTable& table, bool showMarkers) : level_(level) {
    const Terrain terrain(table);
    const double floor = std::max(kFloorAtLeast, terrain.lowestY() + kFloorBelow);
    const TerrainLayers layers(terrain, floor);
    const SpotFinder spots(terrain, layers);
    const Theme& theme = Theme::forLevel(level);
    const Placements placements(level, terrain, spots, theme);
    const Terrain drawn = terrain.asDrawn();
    const TerrainLayers drawnLayers(drawn, floor);
    const GroundArt ground(drawn, drawnLayers, theme, static_cast<uint64_t>(level));
    const Scenery scenery(level, terrain, layers, spots, theme, placements);

    Json bg;
    bg["name"] = "bg";
    bg["cache"] = true;
    Json children = Json::array();
    Json openings = ground.behind();
    if (!openings.empty()) children.push_back(Json{{"name", "openings"}, {"shape", openings}});
    for (auto& c : scenery.behindGround()) children.push_back(c);
    children.push_back(Json{{"name", "ground"}, {"shape", ground.ground()}});
    for (auto& c : PickupArt(terrain).children()) children.push_back(c);
    bg["children"] = children;

    Json kids = Json::array({bg});
    char line[160];
    for (const auto& p : placements.all()) {
        kids.push_back(placeholder(p, showMarkers));
        std::snprintf(line, sizeof line, "  %-16s x %7.2f m  y %6.2f m  (%5.0f, %4.0f units)\n",
                      p.name.c_str(), p.x, p.y, p.x * 30, p.y * 30);
        summary_ += line;
    }
    symbol_["note"] = "Level " + std::to_string(level) + " (" + theme.name +
                      "), drawn by vm_levelart from assets/levels/level" + std::to_string(level) +
                      ".json; regenerate, do not edit.";
    symbol_["children"] = kids;
}

}  // namespace levelart
