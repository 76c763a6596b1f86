#include "tools/levelart/PickupArt.h"

#include <algorithm>
#include <cmath>

namespace levelart {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallest = 0.75;  // scale: small boxes still get a readable pick-up
constexpr double kLargest = 1.8;

double round2(double v) { return std::round(v * 100) / 100; }

}  // namespace

PickupArt::PickupArt(const Terrain& terrain) : terrain_(terrain) {}

Json PickupArt::children() const {
    Json out = Json::array();
    for (const LevelRecord& p : terrain_.pickups()) {
        // Unturned, the box is 2 x height wide and 2 x width tall; the record's rotation turns it.
        const double across = 2 * p.height * GroundArt::kScale;
        const double along = 2 * p.width * GroundArt::kScale;
        const double scale = std::clamp(std::min(across, along) / kSymbolSize, kSmallest, kLargest);
        Json child;
        child["symbol"] = p.name == "nos" ? "pickupNos" : "pickupNos1";
        child["x"] = round2(p.x * GroundArt::kScale);
        child["y"] = round2(p.y * GroundArt::kScale);
        if (std::fabs(p.rotation) > 1e-6) child["rot"] = round2(p.rotation * 180 / kPi);
        child["scale"] = round2(scale);
        out.push_back(child);
    }
    return out;
}

}  // namespace levelart
