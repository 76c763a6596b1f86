/*
 * Holds the fixed palettes, scenery and loose props of four ground looks and hands out the one
 * that matches a level's look. The themes are constants with static storage, so a returned
 * reference stays valid while the program runs.
 */
#include "tools/levelart/Theme.h"

#include <array>

#include "levels/LevelLook.h"

namespace levelart {

namespace {

// Values are matched to Theme's fields by position; eleven strings come in a row, so a swapped or
// inserted one still compiles but shifts the colours.
const Theme kMeadow{
    "meadow",
    "#5cc24a",
    "#3d9a35",
    "#c8783c",
    "#6e3b1c",
    "#9a9aa6",
    "#5f5f6e",
    "#4a2a14",
    "#24140b",
    "#a45f2f",
    "#1f1d36",
    true,
    {{"sceneryTree", 58, 2.0, 2.7},
     {"sceneryBush", 40, 1.6, 2.1},
     {"sceneryFlowers", 30, 1.5, 1.8}},
    {{"hayBale", 'B', "03", 18, 12}, {"crate", 'B', "03", 12, 12}, {"tyre", 'C', "03", 12, 12}},
};

const Theme kDesert{
    "desert",
    "#f6dc8f",
    "#d8a64c",
    "#e3a857",
    "#9a4f24",
    "#c98a52",
    "#8a5430",
    "#6b3818",
    "#2e1809",
    "#c47f45",
    "#1f1d36",
    false,
    {{"sceneryCactus", 38, 1.9, 2.6},
     {"sceneryRockSand", 50, 1.4, 2.2},
     {"sceneryDeadBush", 32, 1.6, 2.0}},
    {{"tumbleweed", 'C', "01", 13, 13}, {"crate", 'B', "03", 12, 12}, {"tyre", 'C', "03", 12, 12}},
};

// Scenery and prop lists are vectors, so a theme may hold fewer entries, as with the two props
// here.
const Theme kSnow{
    "snow",
    "#ffffff",
    "#bcd9ee",
    "#8f9bb3",
    "#474f63",
    "#7b879e",
    "#4a5266",
    "#39404f",
    "#161a24",
    "#6f7a91",
    "#1f1d36",
    false,
    {{"sceneryPine", 50, 2.2, 3.0},
     {"sceneryRockSnow", 50, 1.4, 2.2},
     {"scenerySnowman", 46, 1.5, 1.7}},
    {{"snowball", 'C', "02", 12, 12}, {"crate", 'B', "03", 12, 12}},
};

const Theme kNight{
    "night",
    "#3fa866",
    "#25704a",
    "#5b4670",
    "#241b37",
    "#4b3f5e",
    "#2b2340",
    "#1d1629",
    "#0c0913",
    "#6e5a88",
    "#120f20",
    true,
    {{"sceneryTreeNight", 50, 2.0, 2.7},
     {"sceneryLamp", 20, 1.7, 1.9},
     {"sceneryMushrooms", 44, 1.4, 1.8}},
    {{"crate", 'B', "03", 12, 12}, {"tyre", 'C', "03", 12, 12}},
};

}  // namespace

// The game picks the backdrops by the same look.
const Theme& Theme::forLevel(int32_t level) {
    // Must keep the order of LevelLook's values, starting at Meadow.
    static const std::array<const Theme*, 4> themes{&kMeadow, &kDesert, &kSnow, &kNight};
    // Subtracting Meadow makes the index start at 0: a look two above Meadow picks kSnow.
    return *themes[static_cast<size_t>(LevelLook::of(level) - LevelLook::Meadow)];
}

}  // namespace levelart
