/*
 * Holds the one table of sample games that both the feed's text and its pictures are made from, so
 * a row added here reaches both. Row order is also the order of the entries within each pass of a
 * feed list.
 */
#include "SampleGames.h"

namespace {
using M = SampleGame::Motif;
}

const std::vector<SampleGame>& SampleGames::all() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Values are matched to fields by position: the three colours are sky, ground and accent, and
    // the two flags are big ad, then mini ad.
    static const std::vector<SampleGame> games = {
        {"311", "pebble-rally", "Pebble Rally", "Race river pebbles down the rapids", "car-bike",
         M::Vehicle, 0x58b7e8, 0x3d8f5a, 0xf2c14e, true, false},
        {"312", "tow-truck-tess", "Tow Truck Tess", "Haul stuck buses out of the mud", "car-bike",
         M::Vehicle, 0xf6a05a, 0x8d5a2b, 0xe63946, true, true},
        {"313", "quarry-quest", "Quarry Quest", "Dig, load and drive the hill road", "car-bike",
         M::Tower, 0xa7c7e7, 0x9c7b54, 0xffd23f, true, false},
        {"314", "comet-courier", "Comet Courier", "Deliver parcels between the moons", "car-bike",
         M::Orbit, 0x1b1f4b, 0x4b3f8c, 0x7ae86f, true, true},
        {"183", "vellamunt", "Vellamunt", "Five trucks, eighteen hills", "car-bike", M::Vehicle,
         0x8fd3ff, 0x5cc24a, 0xe63946, true, true},
        {"321", "hopfrog-heights", "Hopfrog Heights", "Leap lily pads up the waterfall",
         "platformer", M::Critter, 0x9be07a, 0x1f9e45, 0xff8a1a, true, true},
        {"331", "lantern-keep", "Lantern Keep", "Light the towers before the fog rolls in",
         "strategy", M::Tower, 0x27315a, 0x151a31, 0xffd23f, true, true},
        {"341", "heron-lens", "Heron Lens", "Photograph the marsh birds at dawn",
         "hunting-shooting", M::Critter, 0xf4b6c2, 0x6a994e, 0x3b4675, true, false},
    };
    return games;
}
