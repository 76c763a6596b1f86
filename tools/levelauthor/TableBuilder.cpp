/*
 * Builds a level's records in memory and writes them out as a JSON array. The constructor does the
 * arranging: it turns the polylines into runs of rows, splits some runs, builds the head rows,
 * applies the level's quirks to both lists, joins them and checks the result, throwing when a
 * level cannot be arranged. Rows carry their end points beside the JSON, because the link count
 * works on whole millimetres. The splitting draws from the shared generator, so an added or
 * removed draw changes the tables that follow from it.
 */
#include "tools/levelauthor/TableBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace levelauthor {

namespace {

constexpr double kPi = 3.14159265358979323846;
// In millimetres, and stored where other terrain rows have their half length.
constexpr int32_t kDoubledWidth = 2102;

using Json = nlohmann::ordered_json;

double metres(int64_t mm) { return static_cast<double>(mm) / 1000.0; }

// Half of a sum of millimetres, to the millimetre, halves away from zero.
int64_t half(int64_t sum) { return sum >= 0 ? (sum + 1) / 2 : -((-sum + 1) / 2); }

Json record(const std::string& name, bool sensor, int64_t x, int64_t y, int64_t width,
            int64_t height, double rotation) {
    // An ordered_json keeps its keys in insertion order, so the order of these assignments is the
    // order in the file.
    Json j;
    j["name"] = name;
    j["type"] = "rectangle";
    j["sensor"] = sensor;
    j["bodyType"] = 0;
    j["x"] = metres(x);
    j["y"] = metres(y);
    j["width"] = metres(width);
    j["height"] = metres(height);
    j["rotation"] = rotation;
    j["d"] = 1;
    j["f"] = 1;
    j["rest"] = 0;
    return j;
}

std::runtime_error fail(const LevelDesign& design, const std::string& what) {
    return std::runtime_error("level " + std::to_string(design.facts.level) + ": " + what);
}

}  // namespace

TableBuilder::TableBuilder(const LevelDesign& design, const Course& course,
                           const std::vector<PickupPlacer::Pickup>& pickups, Rng& rng)
    : design_(design), course_(course), pickups_(pickups), rng_(rng) {
    const auto& q = design.quirks;
    std::vector<Run> runs = terrainRuns();
    breakRuns(runs, design.split.storageBreaks);
    std::vector<Row> head = headRows();

    // A few terrain records stand among the pick-ups: the last segments of a middle polyline.
    if (q.terrainAmongPickups > 0) {
        // The runs at both ends hold the end walls and are passed over, so 0 can stand for "none
        // found". Asking for take + 2 rows leaves the lending run at least two of its own.
        const size_t take = static_cast<size_t>(q.terrainAmongPickups);
        size_t from = 0;
        for (size_t i = 1; i + 1 < runs.size() && from == 0; ++i) {
            if (runs[i].size() >= take + 2) from = i;
        }
        if (from == 0) throw fail(design, "no polyline to lend records to the pick-ups");
        // Position 3 is behind the finish band and the two rightmost pick-ups. Runs start with
        // their last segment, so the front rows are the ones lent.
        head.insert(head.begin() + 3, runs[from].begin(),
                    runs[from].begin() + static_cast<std::ptrdiff_t>(take));
        runs[from].erase(runs[from].begin(),
                         runs[from].begin() + static_cast<std::ptrdiff_t>(take));
    }
    std::vector<Row> terrain = flatten(runs);
    if (q.nos1AmongTerrain) {
        auto it = std::find_if(head.begin() + 4, head.end(),
                               [](const Row& r) { return r.json["name"] == "nos1"; });
        const Row moved = *it;
        head.erase(it);
        // Starts a third of the way in and moves on to a pair of rows that are linked. The pick-up
        // goes between them, which costs exactly one stored link.
        size_t at = terrain.size() / 3;
        while (!(terrain[at].last == terrain[at - 1].first)) ++at;
        terrain.insert(terrain.begin() + static_cast<std::ptrdiff_t>(at), moved);
    }
    // The moves above touch head only from position 3 on, so its front is still the finish band
    // here.
    if (q.finishLast) {
        terrain.push_back(head.front());
        head.erase(head.begin());
    }
    rows_ = head;
    rows_.insert(rows_.end(), terrain.begin(), terrain.end());

    // breakRuns checked the terrain alone, before rows were lent or moved. This checks the
    // neighbours in the final order.
    int32_t wrong = 0;
    countLinks(rows_, &wrong);
    if (wrong != 0) throw fail(design, "stored neighbours share a point the wrong way round");
}

// The right end wall's polyline first, the left end wall's last, the others from right to left
// by their middles; each from its last segment to its first.
std::vector<TableBuilder::Run> TableBuilder::terrainRuns() const {
    const auto& pieces = course_.pieces();
    std::vector<size_t> order;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i != course_.leftPiece() && i != course_.rightPiece()) order.push_back(i);
    }
    // Twice the middle, really: the sum of the least and greatest x sorts the same way without
    // halving.
    auto middle = [&pieces](size_t i) {
        const auto [lo, hi] =
            std::minmax_element(pieces[i].points.begin(), pieces[i].points.end(),
                                [](const Point& a, const Point& b) { return a.x < b.x; });
        return lo->x + hi->x;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return middle(a) > middle(b); });
    order.insert(order.begin(), course_.rightPiece());
    order.push_back(course_.leftPiece());

    std::vector<Run> runs;
    for (size_t pi : order) {
        const auto& pts = pieces[pi].points;
        Run run;
        // Points A, B, C give the rows (B,C) and then (A,B). The later row's last point is the
        // earlier one's first, so a polyline of n segments starts with n - 1 links.
        for (size_t s = pts.size() - 1; s >= 1; --s)
            run.push_back(terrainRow(pts[s - 1], pts[s], pi, s - 1));
        runs.push_back(run);
    }
    return runs;
}

// The box's centre stays in the level frame, while the stored end points have the level's offset
// taken off. Row keeps the unshifted points, which is what countLinks compares.
TableBuilder::Row TableBuilder::terrainRow(Point first, Point last, size_t piece,
                                           size_t segment) const {
    const auto& f = design_.facts;
    const int32_t dx = Point::mm(f.offsetX);
    const int32_t dy = Point::mm(f.offsetY);
    const Point fs{first.x - dx, first.y - dy};
    const Point ls{last.x - dx, last.y - dy};
    // The sum is taken in 64 bits. Ends at 1001 and 1002 sum to 2003, and the centre becomes 1002.
    int64_t x = half(int64_t{first.x} + last.x);
    int64_t y = half(int64_t{first.y} + last.y);
    const double length = std::hypot(double(last.x - first.x), double(last.y - first.y));
    int64_t width = std::llround(length / 2.0);
    // A box's width runs vertically at rotation 0, hence the added quarter turn. A level segment
    // from x 0 to x 2 gives atan2(0, -2) = pi, so its rotation is 3 pi / 2 and its width lies
    // along the ground.
    double rotation =
        std::atan2(metres(fs.y) - metres(ls.y), metres(fs.x) - metres(ls.x)) + kPi / 2.0;

    // Boxes moved or turned after their end points were drawn: end walls, and level 12's plank
    // that was given its whole length as half length.
    const size_t segments = course_.pieces()[piece].points.size() - 1;
    // The right wall is the last segment of its piece, the left wall the first of its own. Only
    // the box moves or turns; the stored end points stay, so links are unaffected.
    for (const auto& w : design_.quirks.walls) {
        const bool hit = w.rightWall ? (piece == course_.rightPiece() && segment == segments - 1)
                                     : (piece == course_.leftPiece() && segment == 0);
        if (hit) {
            y += Point::mm(w.shiftDown);
            rotation += w.turnDeg * kPi / 180.0;
        }
    }
    if (course_.hasDoubledPlank() && course_.doubledPlank() == std::make_pair(first, last)) {
        width = kDoubledWidth;
    }

    Row row;
    row.json = record("terrain", false, x, y, width, 100, rotation);
    row.json["firstX"] = metres(fs.x);
    row.json["firstY"] = metres(fs.y);
    row.json["lastX"] = metres(ls.x);
    row.json["lastY"] = metres(ls.y);
    row.terrain = true;
    row.first = first;
    row.last = last;
    return row;
}

TableBuilder::Row TableBuilder::plainRow(nlohmann::ordered_json json) {
    Row row;
    row.json = std::move(json);
    return row;
}

// The finish band, then the pick-ups from right to left.
std::vector<TableBuilder::Row> TableBuilder::headRows() const {
    const auto& f = design_.facts;
    std::vector<Row> head;
    const int32_t left = Point::mm(f.bandLeft), right = Point::mm(f.bandRight);
    const int32_t top = Point::mm(f.bandTop), bottom = Point::mm(f.bandBottom);
    // An even difference means an even sum too, so the centre and the half extents below all
    // divide exactly. Edges at 1000 and 1003 would lose half a millimetre and are refused.
    if ((right - left) % 2 != 0 || (bottom - top) % 2 != 0) {
        throw fail(design_, "finish band extents must halve to the millimetre");
    }
    // Width takes the vertical half extent and height the horizontal one, as the band has rotation
    // 0.
    head.push_back(plainRow(record("finish", true, (left + right) / 2, (top + bottom) / 2,
                                   (bottom - top) / 2, (right - left) / 2, 0.0)));
    std::vector<PickupPlacer::Pickup> sorted = pickups_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.x > b.x; });
    for (const auto& p : sorted) {
        // The test for zero also turns a -0.0 into 0.0, which would otherwise be written with its
        // sign.
        head.push_back(plainRow(record(p.name, p.sensor, p.x, p.y, p.width, p.height,
                                       p.turnDeg == 0 ? 0.0 : p.turnDeg * kPi / 180.0)));
    }
    return head;
}

// Stores a few polylines in two runs, the second after the next polyline's run: each costs one
// stored link. Splits that would put two records sharing a point the wrong way round next to
// each other are skipped.
void TableBuilder::breakRuns(std::vector<Run>& runs, int32_t breaks) {
    for (int32_t done = 0; done < breaks; ++done) {
        // Runs of middle polylines, long enough to cut, whose cut leaves no bad neighbours.
        std::vector<std::pair<size_t, size_t>> cuts;
        // The tail goes in at i + 2, so stopping two short of the end keeps it before the left end
        // wall's run. With runs R, A, B, L only A can be cut, giving R, A1, B, A2, L. Both parts
        // are non-empty, and the tail has at least two rows.
        for (size_t i = 1; i + 2 < runs.size(); ++i) {
            for (size_t cut = 1; cut + 1 < runs[i].size(); ++cut) cuts.push_back({i, cut});
        }
        rng_.shuffle(cuts);
        bool broke = false;
        for (const auto& [at, cut] : cuts) {
            std::vector<Run> trial = runs;
            Run tail(trial[at].begin() + static_cast<std::ptrdiff_t>(cut), trial[at].end());
            trial[at].resize(cut);
            trial.insert(trial.begin() + static_cast<std::ptrdiff_t>(at + 2), tail);
            int32_t wrong = 0;
            const int32_t before = countLinks(flatten(runs), nullptr);
            // The cut must cost exactly one link over the whole list. A trial that also parts a
            // link between two runs, or makes a new one, is passed over.
            if (countLinks(flatten(trial), &wrong) == before - 1 && wrong == 0) {
                // Positions shift after a split, so the next round lists its cuts afresh; it may
                // cut a part again.
                runs = trial;
                broke = true;
                break;
            }
        }
        if (!broke) throw fail(design_, "could not break enough stored runs");
    }
}

std::vector<TableBuilder::Row> TableBuilder::flatten(const std::vector<Run>& runs) {
    std::vector<Row> rows;
    for (const Run& r : runs) rows.insert(rows.end(), r.begin(), r.end());
    return rows;
}

// A pair with a row that is not terrain counts as neither linked nor wrong. After (B,C), the row
// (A,B) is a link at B; after (A,B), the row (B,C) shares B the wrong way round.
int32_t TableBuilder::countLinks(const std::vector<Row>& rows, int32_t* wrong) {
    int32_t links = 0;
    int32_t bad = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        if (!a.terrain || !b.terrain) continue;
        const bool link = b.last == a.first;
        if (link) ++links;
        const bool other = b.first == a.first || b.first == a.last || b.last == a.last;
        if (other) ++bad;
    }
    if (wrong != nullptr) *wrong = bad;
    return links;
}

std::string TableBuilder::text() const {
    std::string out = "[\n";
    for (size_t i = 0; i < rows_.size(); ++i) {
        // dump() without an indent keeps each record on one line.
        out += "  " + rows_[i].json.dump() + (i + 1 < rows_.size() ? ",\n" : "\n");
    }
    return out + "]\n";
}

}  // namespace levelauthor
