#pragma once
#include <string>

#include "engine/display/Graphics.h"

namespace engine {

// SVG path data ("M0 0 L10 0 q5 5 10 0 Z"): the commands M, L, H, V, C, Q and Z, upper case
// absolute and lower case relative, with the usual implicit repeats.
class PathData {
public:
    // Appends the path to the open item of `g`. Returns false with a message in `error` on the
    // first thing it cannot read; what came before it is kept.
    static bool append(const std::string& d, Graphics& g, std::string& error);
};

}  // namespace engine
