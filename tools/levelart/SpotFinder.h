#pragma once

#include <vector>

#include "tools/levelart/Terrain.h"
#include "tools/levelart/TerrainLayers.h"

namespace levelart {

// Answers where things can stand on a level's ground: the top face at an x, flat stretches of
// plain earth, and how far a place is from the ground's breaks (openings, steps, shelf ends,
// walls) and from the speed pick-ups. Metres throughout.
class SpotFinder {
public:
    SpotFinder(const Terrain& terrain, const TerrainLayers& layers);

    // The top face of the highest plank at x; NaN over an opening or outside the ground.
    double topAt(double x) const;
    // Over [x - half, x + half] the ground is one earth surface, with no opening and no shelf
    // on top, that rises or falls by at most `rise`.
    bool flat(double x, double half, double rise) const;
    // The highest top face over [x0, x1] (the smallest y); NaN if none.
    double highestTop(double x0, double x1) const;
    // The distance from x to the nearest break in the ground.
    double clearOfBreaks(double x) const;
    // The distance from x to the nearest speed pick-up.
    double clearOfPickups(double x) const;
    const std::vector<double>& breaks() const { return breaks_; }
    // Breaks where the ground falls away by more than `depth` within two metres: lips.
    std::vector<double> drops(double depth) const;

private:
    void findBreaks();

    const Terrain& terrain_;
    const TerrainLayers& layers_;
    std::vector<double> breaks_;
};

}  // namespace levelart
