#pragma once
#include <cstdint>
#include <vector>

class GroundScan;

// The places on a level's driving line where a driver has to think about speed: lips, where
// the ground drops away (a step down or the end of a raised piece), and openings, holes in the
// ground that have to be jumped.
class RoadAhead {
public:
    enum class Kind { Drop, Opening };
    struct Feature {
        Kind kind;
        double x;       // the lip
        double height;  // how far the ground lies below the lip after it, metres
        double width;   // openings: the span with no ground
    };

    explicit RoadAhead(const GroundScan& scan);

    const std::vector<Feature>& features() const { return features_; }
    // The first feature whose lip lies beyond x, or nullptr.
    const Feature* next(double x) const;

private:
    std::vector<Feature> features_;
};
