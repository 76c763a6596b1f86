#include "tools/levelauthor/LevelDesign.h"

#include <array>
#include <cstddef>

// Tuning a level: change its row of kKnobs (heights, slope, feature counts, seed) and rerun the
// author; the other levels stay as they are. The features (drops + merges + overpasses + the
// junction) and the openings must add up to the level's polylines less one. The shares in
// kSplits may move between levels as long as their totals stay (the author checks them); a
// level's right-to-left share must be at least the "natural" count its summary line shows.
// VM_LEVELAUTHOR_DEBUG=1 in the environment shows the planner's tries.

namespace levelauthor {

namespace {

using Facts = LevelDesign::Facts;
using Split = LevelDesign::Split;
using Knobs = LevelDesign::Knobs;

// clang-format off
// The level summary. Finish band and walls to the millimetre where two figures meet (band width
// and the gap to the right wall, level 1's band corner, the outermost walls).
constexpr std::array<Facts, 18> kFacts{{
//   lvl rec  ter nos nos1 poly open widest  leftX  rightX    yTop   yBottom  bandL    bandR    bandT   bandB    dx      dy
    { 1, 119, 109, 5,  4, 20,  1, 0.270, 0.130, 249.910, 0.620,  9.110, 208.024, 210.338,  0.487, 12.057,  0.000,  0.000},
    { 2,  99,  88, 4,  6, 16,  1, 0.017, 0.200, 219.784, 0.120, 10.010, 212.242, 213.956, -5.470, 12.440,  0.002, -5.896},
    { 3, 128, 115, 4,  8, 19,  6, 1.165, 0.230, 219.750, 0.770, 10.990, 213.990, 215.350, -5.140, 13.620,  0.029, -5.103},
    { 4, 100,  90, 2,  7,  9,  2, 0.296, 0.250, 219.890, 2.900, 12.850, 213.892, 215.158, -3.110, 17.720,  0.055, -3.313},
    { 5,  82,  75, 3,  3,  9,  1, 0.300, 0.180, 219.620, 0.130, 10.250, 212.880, 214.630, -5.310, 13.360, -0.041, -6.063},
    { 6, 116, 109, 1,  5, 14,  1, 0.163, 0.180, 219.830, 0.190,  8.720, 213.110, 214.840, -5.650, 10.150, -0.022, -5.917},
    { 7, 104,  92, 2,  9, 18, 11, 1.156, 0.230, 219.890, 1.430, 11.410, 213.570, 215.570, -4.340, 15.230,  0.048, -4.719},
    { 8, 104,  89, 3, 10, 10,  3, 0.916, 0.180, 219.500, 1.000, 10.960, 214.280, 215.900, -4.740, 13.930,  0.043, -5.309},
    { 9, 115, 104, 4,  6, 19, 10, 1.645, 0.260, 219.820, 2.200, 12.100, 215.560, 217.460, -3.430, 16.960,  0.035, -3.949},
    {10,  81,  70, 2,  8,  7,  0, 0.000, 0.230, 219.800, 0.130, 10.290, 215.400, 217.170, -4.700, 11.800,  0.000, -5.897},
    {11, 129, 117, 3,  8, 24,  9, 0.548, 0.140, 219.820, 0.110, 10.400, 214.770, 216.580, -5.240, 13.430, -0.036, -5.475},
    {12, 121, 112, 2,  6, 19,  7, 0.608, 0.240, 219.870, 0.190,  9.760, 215.630, 217.360, -5.120, 12.920,  0.027, -5.290},
    {13, 109,  93, 3, 12, 10,  0, 0.000, 0.200, 219.733, 3.430, 13.340, 216.390, 217.806, -1.880, 15.950, -0.030, -2.300},
    {14, 121, 108, 3,  9, 19,  9, 0.788, 0.160, 219.800, 0.190, 10.560, 215.230, 216.660, -4.910, 11.800, -0.010, -5.482},
    {15, 120, 106, 4,  9, 13,  5, 1.577, 0.390, 219.930, 0.140, 10.030, 213.970, 215.250, -4.380, 12.380,  0.000, -4.709},
    {16, 141, 126, 4, 10, 25,  9, 0.730, 0.210, 219.840, 0.260, 11.020, 213.270, 215.090, -3.950, 14.430, -0.070, -4.264},
    {17, 131, 111, 4, 15, 17,  7, 0.500, 0.290, 219.800, 0.240, 10.020, 214.430, 216.000, -4.150, 12.520, -0.040, -4.682},
    {18, 113,  99, 4,  9, 13,  6, 1.090, 0.106, 219.530, 0.290,  9.790, 213.170, 214.610, -4.280, 12.160, -0.061, -4.946},
}};

// Shares of the totals: 191 right-to-left and 16 vertical segments, 23 right-to-left polylines,
// 33 broken stored links (storage breaks here plus the records moved out of their runs).
constexpr std::array<Split, 18> kSplits{{
//   rtl vert rtlPoly breaks
    { 12, 0, 2, 2},
    {  9, 0, 2, 1},
    { 12, 1, 1, 2},
    {  9, 1, 1, 1},
    {  8, 0, 1, 1},
    { 11, 1, 1, 2},
    { 10, 1, 1, 2},
    { 10, 0, 1, 1},
    { 11, 1, 1, 2},
    {  7, 1, 1, 1},
    { 12, 1, 2, 3},
    { 12, 1, 1, 2},
    { 10, 1, 1, 1},
    { 11, 1, 1, 2},
    { 11, 2, 1, 2},
    { 14, 1, 2, 2},
    { 12, 1, 2, 1},
    { 10, 2, 1, 1},
}};

// The courses, easy to hard. Wall tops stay within -6.28 .. -1.97 (level 1 apart); the ground
// under each end wall is low enough that the wall's centre stays below y 0.202. The first three
// levels forgive a driver who only holds the accelerator; from level 4 on the climbs (C, at
// about `climb` degrees, up to `climbH` metres high) stand a truck taken at them flat out on its
// back wheels and over, and the drops and overpasses are high enough that such a driver rolls
// the truck until its lives or the clock run out: only easing off and leaning wins. Seeds are
// picked so that the driving bot (vm_levelbot) wins every level with every truck on its first
// drive; where a course leaves no flat stretch for a saw blade, the level art places fewer.
constexpr std::array<Knobs, 18> kKnobs{{
//  leftTop rightTop startY finishY startL lead  D   M  U  junction hills swing slope segL dropLo dropHi overLo overHi  C climb climbH seed
    { 0.800, -0.420,  6.00,  8.50, 20.5,  15.0, 7, 7, 4, false, 1, 0.78, 20.0, 4.0, 0.35, 0.60, 0.50, 0.80, 0, 38.0, 3.00,   101},
    {-5.646, -5.546,  7.50,  9.20, 12.0,  25.0, 4, 7, 3, false, 1, 1.20, 19.0, 3.9, 0.40, 0.80, 0.60, 0.90, 0, 38.0, 3.00,   202},
    {-4.850, -4.800,  8.00, 10.20, 12.0,  20.0, 3, 6, 3, false, 0, 1.40, 18.0, 3.8, 0.50, 0.75, 0.60, 1.00, 0, 38.0, 3.00, 97822},
    {-3.060, -2.960,  9.00, 12.80, 12.0,   1.0, 2, 2, 1, true,  7, 2.00, 30.0, 3.7, 0.80, 1.50, 0.70, 1.50, 5, 48.0, 4.00, 33304},
    {-6.280, -5.713,  7.50,  9.60, 12.0,  25.0, 2, 3, 2, false, 6, 2.00, 31.0, 3.6, 0.85, 1.60, 0.80, 1.60, 4, 46.0, 4.00, 29094},
    {-5.667, -5.567,  6.60,  7.80, 12.0,  25.0, 4, 5, 3, false, 4, 2.60, 36.0, 3.5, 1.10, 2.20, 1.00, 2.20, 5, 50.0, 4.00, 99291},
    {-4.470, -4.370,  8.50, 11.00, 12.0,  25.0, 2, 2, 2, false, 7, 2.60, 33.0, 3.4, 0.95, 1.80, 0.90, 1.80, 3, 48.0, 4.00, 86387},
    {-5.060, -4.960,  8.00,  9.80, 12.0, 34.28, 2, 2, 2, false, 6, 2.60, 34.0, 3.3, 1.00, 1.90, 0.90, 1.90, 6, 48.0, 4.00, 22770},
    {-3.700, -3.600,  9.50, 12.10, 12.0,  25.0, 3, 3, 2, false, 5, 3.00, 35.0, 3.3, 1.05, 2.00, 1.00, 2.00, 4, 46.0, 3.50, 72528},
    {-5.650, -5.550,  8.00, 10.29, 12.0,  25.0, 2, 2, 2, false, 9, 4.16, 36.0, 3.2, 1.10, 2.10, 1.00, 2.10, 4, 47.0, 4.00, 88820},
    {-5.225, -5.125,  7.50,  9.70, 12.0,  25.0, 4, 7, 3, false, 4, 2.40, 36.0, 3.1, 1.15, 2.20, 1.00, 2.20, 2, 48.0, 4.00, 29686},
    {-5.040, -4.940,  7.00,  9.20, 12.0,  25.0, 3, 4, 3, true,  5, 2.86, 37.0, 3.1, 1.20, 2.30, 1.10, 2.30, 4, 49.0, 3.50, 31745},
    {-2.050, -1.970, 10.00, 11.80, 12.0,   1.0, 3, 3, 3, false, 5, 2.60, 38.0, 3.0, 1.25, 2.40, 1.10, 2.40, 3, 46.0, 4.00, 39426},
    {-5.232, -5.132,  7.50,  9.60, 12.0,  25.0, 3, 3, 3, false, 3, 2.60, 36.0, 3.0, 1.30, 2.20, 1.20, 2.20, 4, 48.0, 3.50, 26484},
    {-4.459, -4.359,  7.00,  9.30, 12.0,  25.0, 2, 2, 2, true,  4, 3.64, 39.0, 2.9, 1.35, 2.60, 1.20, 2.60, 5, 47.0, 4.00,  3958},
    {-4.014, -3.914,  8.00, 10.40, 12.0,  20.0, 4, 8, 3, false, 2, 3.86, 45.3, 2.9, 1.99, 3.38, 1.69, 2.92, 2, 45.9, 4.65, 99514},
    {-4.432, -4.332,  7.50,  9.40, 12.0,  25.0, 3, 3, 3, false, 3, 3.53, 39.5, 2.8, 1.87, 2.72, 1.25, 2.60, 3, 45.9, 3.65, 72749},
    {-4.696, -4.596,  7.00,  9.20, 12.0,  25.0, 2, 1, 2, true,  8, 3.63, 43.4, 2.8, 1.54, 3.05, 1.35, 3.24, 3, 45.7, 4.57, 34754},
}};
// clang-format on

using Override = LevelDesign::PickupOverride;

Override turned(int32_t index, double deg) {
    Override o{index};
    o.turnDeg = deg;
    return o;
}

void addQuirks(std::vector<LevelDesign>& levels) {
    auto q = [&levels](int32_t level) -> LevelDesign::Quirks& {
        return levels[static_cast<size_t>(level - 1)].quirks;
    };
    Override first{0};
    first.x = 19.761;  // the leftmost pick-up of all
    q(1).pickups.push_back(first);
    q(1).finishLast = true;
    q(1).longRunOut = true;

    q(2).walls = {{false, 0.04, 3.6}, {true, 0.44, 7.3}};
    q(2).terrainAmongPickups = 1;
    q(2).pickups.push_back(turned(3, 20.0));

    Override lowest{2};  // lowest centre above the ground, reaching 0.03 into the plank
    lowest.width = 0.38;
    lowest.height = 0.30;
    lowest.above = 0.45;
    q(3).pickups.push_back(lowest);
    q(3).walls = {{true, 0.12, 0.0}};

    q(4).pickups.push_back(turned(1, -15.5));

    Override narrow{1};
    narrow.width = 0.227;
    q(5).pickups.push_back(narrow);

    Override flat{2};
    flat.height = 0.226;
    q(6).pickups.push_back(flat);
    q(6).shortWall = true;

    q(7).pickups.push_back(turned(2, -63.3));

    q(8).pickups.push_back(turned(5, 35.2));
    q(8).nos1d = true;

    Override last{-1};
    last.x = 200.946;  // the rightmost pick-up of all
    q(9).pickups.push_back(last);

    q(10).solidNos1 = true;

    Override tall{2};
    tall.width = 0.905;
    q(11).pickups.push_back(tall);
    q(11).pickups.push_back(turned(6, -28.4));
    q(11).lowestCentre = true;

    q(12).walls = {{true, 0.20, 0.0}};
    q(12).terrainAmongPickups = 2;
    q(12).doubledPlank = true;
    q(12).pickups.push_back(turned(2, 12.7));

    Override highest{5};  // highest above the ground: 6.46 m of air under its box
    highest.width = 0.33;
    highest.turnDeg = 0.0;
    highest.above = 6.89;
    q(13).pickups.push_back(highest);
    q(13).deepestCentre = true;

    q(14).solidNos = true;
    q(14).pickups.push_back(turned(4, -41.9));

    q(15).walls = {{true, 0.30, 0.0}};
    q(15).pickups.push_back(turned(4, 56.6));

    Override wide{3};
    wide.height = 1.288;
    q(16).pickups.push_back(wide);
    q(16).walls = {{true, 0.25, 5.0}};

    q(17).terrainAmongPickups = 3;
    q(17).nos1AmongTerrain = true;
    q(17).pickups.push_back(turned(9, 48.3));

    q(18).pickups.push_back(turned(3, -22.6));
    q(18).verticalLeftWall = true;
}

}  // namespace

std::vector<LevelDesign> levelDesigns() {
    std::vector<LevelDesign> levels;
    for (size_t i = 0; i < kFacts.size(); ++i) {
        levels.push_back({kFacts[i], kSplits[i], kKnobs[i], {}});
    }
    addQuirks(levels);
    return levels;
}

}  // namespace levelauthor
