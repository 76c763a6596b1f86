#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/levelauthor/Course.h"
#include "tools/levelauthor/LevelDesign.h"
#include "tools/levelauthor/PickupPlacer.h"
#include "tools/levelauthor/Point.h"
#include "tools/levelauthor/Rng.h"

namespace levelauthor {

// Turns a level's course and pick-ups into its table of records, in the stored order: the
// finish band and the pick-ups first, then the terrain polylines from the right end wall to the
// left one, each stored from its last segment to its first.
class TableBuilder {
public:
    TableBuilder(const LevelDesign& design, const Course& course,
                 const std::vector<PickupPlacer::Pickup>& pickups, Rng& rng);

    // One record a line, so that a changed level reads well in a diff.
    std::string text() const;
    // Stored neighbours where the later terrain record's last point is the earlier one's first.
    int32_t links() const { return countLinks(rows_, nullptr); }

private:
    struct Row {
        nlohmann::ordered_json json;
        bool terrain = false;
        Point first;
        Point last;
    };
    using Run = std::vector<Row>;

    std::vector<Run> terrainRuns() const;
    Row terrainRow(Point first, Point last, size_t piece, size_t segment) const;
    std::vector<Row> headRows() const;
    void breakRuns(std::vector<Run>& runs, int32_t breaks);
    static int32_t countLinks(const std::vector<Row>& rows, int32_t* wrong);
    static Row plainRow(nlohmann::ordered_json json);
    static std::vector<Row> flatten(const std::vector<Run>& runs);

    const LevelDesign& design_;
    const Course& course_;
    const std::vector<PickupPlacer::Pickup>& pickups_;
    Rng& rng_;
    std::vector<Row> rows_;
};

}  // namespace levelauthor
