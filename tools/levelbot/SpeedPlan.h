#pragma once
#include <optional>
#include <utility>
#include <vector>

class GroundScan;

// How fast the truck should be going at each point of the driving line. At every point where
// the ground could throw the truck into the air (a crest, a lip, the end of a raised piece) it
// works out, for each speed, the flight as if the truck left the ground there along the slope
// it came up: how long it flies, how hard it lands, and how far it has turned nose down by then
// (a truck rolling slowly off a lip tips over it: its front falls while its back wheel is still
// on the lip). A speed is good when the truck lands on its wheels, not too hard, and clear of
// the saw blades. The good speeds at a point make a band; from the bands, the plan gives the
// speed limit along the way (allowing for the distance the truck needs to slow down) and the
// speed the truck must at least carry into the next point that needs one.
class SpeedPlan {
public:
    struct Tuning {
        double slowest = 2;            // the lowest speed tried, m/s
        double fastest = 26;           // no truck goes faster
        double shortHop = 0.3;         // a flight this short is no flight, seconds
        double longAir = 0.9;          // flights longer than this, and longer than the crawl's
        double extraAir = 0.3;         //   by more than this, are too long to judge the landing
        double margin = 1.5;           // a speed is good when this much faster is good too, m/s
        double hardLanding = 8;        // the hardest landing across the ground, m/s
        double noseDown = 0.55;        // the most the truck may land nose down, radians
        double noseUp = 0.7;           // the most it may land nose up
        double spinWeight = 0.25;      // seconds of landing spin that count as nose down
        double slowing = 5;            // deceleration planned for, m/s per second
        double runUp = 25;             // metres before a point where its least speed applies
        double gaining = 6;            // acceleration planned for, m/s per second
        double hazardClearance = 1.8;  // metres between the flight and a saw blade's edge
    };
    // What the plan needs to know of the truck.
    struct Truck {
        double wheelbase = 2;    // metres between the wheel centres
        double tipAccel = 3;     // rad/s^2 the truck turns nose down with its front unsupported
        double tiltAccel = 0.2;  // rad/s^2 the tilt keys turn it in the air
        double top = 15;         // the fastest it can go on the flat, m/s
        double wheelRadius = 0.4;
    };
    struct Hazard {
        double x, y, radius;
    };
    // A speed band a driver has learnt for a take-off at x, from an earlier crash there.
    struct Lesson {
        double x;
        double low, high;
    };
    struct Flight {
        bool lands = false;
        double time = 0;
        double impact = 0;    // speed across the ground at the landing
        double mismatch = 0;  // landing angle less the ground's, positive nose down
        double spin = 0;      // nose-down turning speed at the landing, rad/s
        bool hitsHazard = false;
    };

    // `lips`: where the ground drops away at once; the truck leaves from their very edge, which
    // the plan's grid of points would miss.
    SpeedPlan(const GroundScan& scan, double gravity, std::vector<Hazard> hazards,
              const std::vector<double>& lips, const Truck& truck, const Tuning& tuning,
              const std::vector<Lesson>& lessons = {});

    // The speed the truck should not exceed at x (where its back wheel is), m/s.
    double limit(double x) const;
    // The speed it should have at least at x, m/s; 0 if any will do.
    double minimum(double x) const;
    // The speed to keep to at x: at least the minimum and at most the limit (where they clash,
    // the minimum: a truck too slow for a jump is worse off than one too fast for a crest),
    // and in any case no faster than a lesson allows.
    double target(double x) const;

    // The flight of the truck leaving the ground at x with speed v along the slope `angle`.
    Flight fly(double x, double y, double v, double angle) const;
    // The flight from the ground at x, along the slope the truck comes up there.
    Flight flyFrom(double x, double v) const;
    // How far a flight is from a good one: 0 when good.
    double badness(const Flight& f, double crawlTime) const;

    const Truck& truck() const { return truck_; }
    // The band of good speeds at x, for traces: low 0 and high `fastest` when any will do.
    std::pair<double, double> bandAt(double x) const;

private:
    struct Band {
        double low, high;
    };
    struct Launch {
        double y, angle;
    };
    // Where the truck leaves the ground at x and along which slope; none over an opening.
    std::optional<Launch> launchAt(double x) const;
    Band band(double x) const;
    void addLip(double x);
    void learn(const Lesson& lesson);

    const GroundScan& scan_;
    double gravity_;
    std::vector<Hazard> hazards_;
    Truck truck_;
    Tuning tuning_;
    double left_ = 0;
    static constexpr double kStep = 0.25;
    std::vector<Band> bands_;
    std::vector<Lesson> lessons_;
};
