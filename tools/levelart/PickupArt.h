#pragma once

#include "tools/levelart/GroundArt.h"
#include "tools/levelart/Terrain.h"

namespace levelart {

// The speed pick-ups, drawn where their sensor boxes are: a boost canister for "nos" and a
// lightning bolt for the stronger "nos1", turned like the box and sized to it.
class PickupArt {
public:
    explicit PickupArt(const Terrain& terrain);
    Json children() const;

    static constexpr double kSymbolSize = 30;  // units: both symbols' core spans this much

private:
    const Terrain& terrain_;
};

}  // namespace levelart
