#pragma once
#include <string>

#include "SampleGames.h"

// Draws a sample game's promotion picture: its sky, its ground, its motif, its name and blurb.
class PosterPainter {
public:
    // Writes a PNG of width x height to `path`; false (with a message) when it cannot.
    static bool writePng(const SampleGame& game, int width, int height, const std::string& path);
};
