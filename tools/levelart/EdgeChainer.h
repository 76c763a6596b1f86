#pragma once

#include <vector>

#include "tools/levelart/Geometry.h"

namespace levelart {

// Joins loose edge pieces that share end points into polylines, so an outline is stroked as
// few long lines with proper joins rather than as many short dashes.
class EdgeChainer {
public:
    void add(Vec p, Vec q);
    std::vector<std::vector<Vec>> chains() const;

private:
    struct Piece {
        Vec p, q;
    };
    std::vector<Piece> pieces_;
};

}  // namespace levelart
