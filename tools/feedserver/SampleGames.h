#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The made-up games that our sample feed promotes: names, blurbs and looks of our own.
struct SampleGame {
    enum class Motif { Vehicle, Critter, Tower, Orbit };

    std::string id;
    std::string slug;  // the pictures' file names and the links' last part
    std::string name;
    std::string blurb;
    std::string category;  // one of the feed's four
    Motif motif;
    uint32_t sky;  // colours of the picture, 0xRRGGBB
    uint32_t ground;
    uint32_t accent;
    bool bigAd;   // in the big panel's list of its category
    bool miniAd;  // in the mini-ad list
};

class SampleGames {
public:
    // Every game of the sample, the promoting game itself among them (the feed lists it; the
    // game leaves itself out).
    static const std::vector<SampleGame>& all();
};
