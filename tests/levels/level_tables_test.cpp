// The committed level tables (assets/levels/level1.json ... level18.json) against the figures
// the game's levels are designed to: counts, extents, the form of the records, the stored order
// and the shape of the terrain. Lengths in metres of the level frame (x right, y down).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;

// The per-level summary: records by kind, terrain polylines, openings and the widest, the x of
// the end walls' middles, the terrain's y range without the end walls, the finish band's extent
// and the end-point offset. Two decimals unless the figure has three.
struct Summary {
    // With the one finish the kinds add up to records: level 1 has 109 + 5 + 4 + 1 = 119; level 8
    // has one nos1d as well, so 89 + 3 + 10 + 1 + 1 = 104. dx and dy are added to a record's end
    // points to bring them into the level frame.
    int level, records, terrain, nos, nos1, polylines, openings;
    double widest, leftWall, rightWall, yTop, yBottom;
    double bandLeft, bandRight, bandTop, bandBottom, dx, dy;
};

// clang-format off
constexpr std::array<Summary, 18> kSummary{{
    { 1, 119, 109, 5,  4, 20,  1, 0.270, 0.13, 249.91, 0.62,  9.11, 208.02, 210.34,  0.49, 12.06,  0.000,  0.000},
    { 2,  99,  88, 4,  6, 16,  1, 0.017, 0.20, 219.78, 0.12, 10.01, 212.24, 213.96, -5.47, 12.44,  0.002, -5.896},
    { 3, 128, 115, 4,  8, 19,  6, 1.165, 0.23, 219.75, 0.77, 10.99, 213.99, 215.35, -5.14, 13.62,  0.029, -5.103},
    { 4, 100,  90, 2,  7,  9,  2, 0.296, 0.25, 219.89, 2.90, 12.85, 213.89, 215.16, -3.11, 17.72,  0.055, -3.313},
    { 5,  82,  75, 3,  3,  9,  1, 0.300, 0.18, 219.62, 0.13, 10.25, 212.88, 214.63, -5.31, 13.36, -0.041, -6.063},
    { 6, 116, 109, 1,  5, 14,  1, 0.163, 0.18, 219.83, 0.19,  8.72, 213.11, 214.84, -5.65, 10.15, -0.022, -5.917},
    { 7, 104,  92, 2,  9, 18, 11, 1.156, 0.23, 219.89, 1.43, 11.41, 213.57, 215.57, -4.34, 15.23,  0.048, -4.719},
    { 8, 104,  89, 3, 10, 10,  3, 0.916, 0.18, 219.50, 1.00, 10.96, 214.28, 215.90, -4.74, 13.93,  0.043, -5.309},
    { 9, 115, 104, 4,  6, 19, 10, 1.645, 0.26, 219.82, 2.20, 12.10, 215.56, 217.46, -3.43, 16.96,  0.035, -3.949},
    {10,  81,  70, 2,  8,  7,  0, 0.000, 0.23, 219.80, 0.13, 10.29, 215.40, 217.17, -4.70, 11.80,  0.000, -5.897},
    {11, 129, 117, 3,  8, 24,  9, 0.548, 0.14, 219.82, 0.11, 10.40, 214.77, 216.58, -5.24, 13.43, -0.036, -5.475},
    {12, 121, 112, 2,  6, 19,  7, 0.608, 0.24, 219.87, 0.19,  9.76, 215.63, 217.36, -5.12, 12.92,  0.027, -5.290},
    {13, 109,  93, 3, 12, 10,  0, 0.000, 0.20, 219.73, 3.43, 13.34, 216.39, 217.81, -1.88, 15.95, -0.030, -2.300},
    {14, 121, 108, 3,  9, 19,  9, 0.788, 0.16, 219.80, 0.19, 10.56, 215.23, 216.66, -4.91, 11.80, -0.010, -5.482},
    {15, 120, 106, 4,  9, 13,  5, 1.577, 0.39, 219.93, 0.14, 10.03, 213.97, 215.25, -4.38, 12.38,  0.000, -4.709},
    {16, 141, 126, 4, 10, 25,  9, 0.730, 0.21, 219.84, 0.26, 11.02, 213.27, 215.09, -3.95, 14.43, -0.070, -4.264},
    {17, 131, 111, 4, 15, 17,  7, 0.500, 0.29, 219.80, 0.24, 10.02, 214.43, 216.00, -4.15, 12.52, -0.040, -4.682},
    {18, 113,  99, 4,  9, 13,  6, 1.090, 0.11, 219.53, 0.29,  9.79, 213.17, 214.61, -4.28, 12.16, -0.061, -4.946},
}};
// clang-format on

constexpr double kTwoDecimals = 0.005;  // a two-decimal figure rounds the table's value

// Dividing a whole number by 10 or 100 gives the same double as the written decimal, so the tests
// can compare these results with EXPECT_EQ. Halves round away from zero.
double round1(double v) { return std::round(v * 10.0) / 10.0; }
double round2(double v) { return std::round(v * 100.0) / 100.0; }
// End points are compared for equality and used as map keys; whole millimetres make that exact,
// where sums in metres could differ in the last bits. 12.345 becomes 12345.
int64_t mm(double v) { return std::llround(v * 1000.0); }

struct Point {
    int64_t x, y;  // millimetres, level frame
    // Orders by x, then y, which std::map and std::set need for Point keys, and supplies == and !=
    // as well.
    auto operator<=>(const Point&) const = default;
};

// The direction from first to last is kept as stored and matters to the chaining and to the stored
// order. index counts in the whole table, not in Level::terrain, which leaves out the other kinds.
struct Segment {
    Point first, last;  // level frame
    size_t index;       // record index in the table
    double dxm() const { return (last.x - first.x) / 1000.0; }
    double dym() const { return (last.y - first.y) / 1000.0; }
    double length() const { return std::hypot(dxm(), dym()); }
    // A slope of up to 1.2 counts as ground, about 50 degrees: a rise of 2.4 m over 2 m passes,
    // 2.5 m does not. An upright segment is ruled out first.
    bool gentle() const { return first.x != last.x && std::fabs(dym()) <= 1.2 * std::fabs(dxm()); }
    // The segment's line at x, or NaN when x is outside it.
    double at(double x) const {
        const double x0 = first.x / 1000.0, x1 = last.x / 1000.0;
        // An upright segment has no single y at x, and leaving here also avoids a division by zero
        // below. Both ends count as inside.
        if (first.x == last.x || x < std::min(x0, x1) || x > std::max(x0, x1)) return NAN;
        // Works in either direction, since x0 belongs to first even when that is the right end:
        // from (4, 1) to (2, 3), x = 3 gives 1 + 2 * (-1) / (-2) = 2.
        return first.y / 1000.0 + dym() * (x - x0) / (x1 - x0);
    }
};

struct Level {
    Summary s;
    Json records;
    std::vector<Segment> terrain;
    size_t leftWall = 0, rightWall = 0;  // record indices
    const Json& at(size_t i) const { return records[i]; }
    double num(size_t i, const char* key) const { return records[i][key].get<double>(); }
};

Level load(const Summary& s) {
    Level l{s, {}, {}, 0, 0};
    std::ifstream in(std::string(VM_ASSET_DIR) + "/levels/level" + std::to_string(s.level) +
                     ".json");
    l.records = Json::parse(in);
    double minX = 1e9, maxX = -1e9;
    for (size_t i = 0; i < l.records.size(); ++i) {
        const Json& r = l.records[i];
        if (r["name"] != "terrain") continue;
        // The offset is turned into millimetres on its own and then added to the points: in level
        // 2, dy = -5.896 moves a stored y of 6.000 to 104 mm.
        const int64_t dx = mm(s.dx), dy = mm(s.dy);
        l.terrain.push_back(
            {{mm(r["firstX"].get<double>()) + dx, mm(r["firstY"].get<double>()) + dy},
             {mm(r["lastX"].get<double>()) + dx, mm(r["lastY"].get<double>()) + dy},
             i});
        const double x = r["x"].get<double>();
        // The end walls are the terrain records whose middles lie farthest left and right. The
        // comma keeps both assignments under the if; on a tie the earlier record stays.
        if (x < minX) minX = x, l.leftWall = i;
        if (x > maxX) maxX = x, l.rightWall = i;
    }
    return l;
}

const std::vector<Level>& levels() {
    // Read once, at the first call, and shared by the tests as const data. Position k holds level
    // k + 1.
    static const std::vector<Level> all = [] {
        std::vector<Level> v;
        for (const Summary& s : kSummary) v.push_back(load(s));
        return v;
    }();
    return all;
}

const Segment& segmentOf(const Level& l, size_t record) {
    // The record must be terrain: for another kind find_if returns end(), which may not be
    // dereferenced.
    return *std::find_if(l.terrain.begin(), l.terrain.end(),
                         [record](const Segment& s) { return s.index == record; });
}

bool isPickup(const Json& r) { return r["name"] == "nos" || r["name"] == "nos1"; }

// The top of the ground at x: the highest gentle segment over it.
double topSurface(const Level& l, double x) {
    double best = NAN;
    for (const Segment& s : l.terrain) {
        // Steep pieces, such as the end walls, give NaN and drop out. y grows downwards, so the
        // smallest y is the highest ground; with no ground at x the result stays NaN.
        const double y = s.gentle() ? s.at(x) : NAN;
        if (!std::isnan(y) && (std::isnan(best) || y < best)) best = y;
    }
    return best;
}

// The ground line right under the point (x, y): the nearest gentle segment below it.
double groundBelow(const Level& l, double x, double y) {
    double best = NAN;
    for (const Segment& s : l.terrain) {
        const double g = s.gentle() ? s.at(x) : NAN;
        // Ground counts when it is strictly lower than the point, g > y: of two lines at 9 and 11
        // under y = 8 the result is 9. NaN means there is none.
        if (!std::isnan(g) && g > y && (std::isnan(best) || g < best)) best = g;
    }
    return best;
}

// A record's box: centre, axis at rotation + pi/2 with half extent width, across it height.
struct Box {
    double cx, cy, ux, uy, w, h;
    // Half the length of the box's shadow on the unit vector (dx, dy). At rotation 0 the axis
    // points down, so reach(0, 1) is w and reach(1, 0) is h: width is the vertical half extent of
    // an unturned record.
    double reach(double dx, double dy) const {
        return w * std::fabs(ux * dx + uy * dy) + h * std::fabs(-uy * dx + ux * dy);
    }
};

Box boxOf(const Json& r) {
    const double a = r["rotation"].get<double>() + kPi / 2.0;
    return {r["x"].get<double>(), r["y"].get<double>(),     std::cos(a),
            std::sin(a),          r["width"].get<double>(), r["height"].get<double>()};
}

bool overlap(const Box& a, const Box& b) {
    const double dx = b.cx - a.cx, dy = b.cy - a.cy;
    // Separating axes: two rectangles are apart exactly when their shadows on one of these four
    // edge directions do not meet.
    for (const auto& [ax, ay] : {std::pair{a.ux, a.uy}, std::pair{-a.uy, a.ux},
                                 std::pair{b.ux, b.uy}, std::pair{-b.uy, b.ux}}) {
        // Boxes that just touch count as overlapping, because the gap must be above 0.
        if (std::fabs(dx * ax + dy * ay) > a.reach(ax, ay) + b.reach(ax, ay)) return false;
    }
    return true;
}

bool threeDecimals(double v) { return std::fabs(v * 1000.0 - std::round(v * 1000.0)) < 1e-6; }

// ---------------------------------------------------------------------------------------------

TEST(LevelTables, RecordsHaveTheirKeysInOrderAndTheirFixedValues) {
    const std::vector<std::string> keys{"name",  "type",   "sensor",   "bodyType", "x", "y",
                                        "width", "height", "rotation", "d",        "f", "rest"};
    std::vector<std::string> terrainKeys = keys;
    terrainKeys.insert(terrainKeys.end(), {"firstX", "firstY", "lastX", "lastY"});
    for (const Level& l : levels()) {
        for (size_t i = 0; i < l.records.size(); ++i) {
            SCOPED_TRACE("level " + std::to_string(l.s.level) + " record " + std::to_string(i));
            const Json& r = l.at(i);
            const bool terrain = r["name"] == "terrain";
            std::vector<std::string> got;
            // ordered_json keeps the keys as they stand in the file, so this compares their order
            // as well as their names; the default json type would sort them.
            for (const auto& [k, v] : r.items()) got.push_back(k);
            EXPECT_EQ(got, terrain ? terrainKeys : keys);
            EXPECT_EQ(r["type"], "rectangle");
            EXPECT_TRUE(r["sensor"].is_boolean());
            // A value written as 0.0 would fail here even though it equals 0.
            for (const char* k : {"bodyType", "d", "f", "rest"})
                EXPECT_TRUE(r[k].is_number_integer());
            EXPECT_EQ(r["bodyType"], 0);
            EXPECT_EQ(r["d"], 1);
            EXPECT_EQ(r["f"], 1);
            EXPECT_EQ(r["rest"], 0);
            for (const char* k : {"x", "y", "width", "height"})
                EXPECT_TRUE(threeDecimals(l.num(i, k))) << k;
            if (terrain) {
                for (const char* k : {"firstX", "firstY", "lastX", "lastY"}) {
                    EXPECT_TRUE(threeDecimals(l.num(i, k))) << k;
                }
                EXPECT_EQ(l.num(i, "height"), 0.1);
                EXPECT_FALSE(r["sensor"].get<bool>());
                const double rot = l.num(i, "rotation");
                // atan2 lies within -pi .. pi and a quarter turn is added, which gives this range;
                // 3 pi / 2 itself is the flat plank drawn left to right.
                EXPECT_TRUE(rot > -kPi / 2 && rot <= 3 * kPi / 2) << rot;
            }
            if (r["name"] == "finish" || r["name"] == "nos1d") {
                EXPECT_TRUE(r["sensor"].get<bool>());
            }
        }
    }
}

TEST(LevelTables, CountsByKindPerLevelAndInAll) {
    std::map<std::string, int> all;
    int records = 0;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        std::map<std::string, int> n;
        int solid = 0;
        for (const Json& r : l.records) {
            ++n[r["name"].get<std::string>()];
            if (isPickup(r) && !r["sensor"].get<bool>()) ++solid;
        }
        // This check has to come before n["nos1d"] is read below: operator[] adds a missing name
        // with count 0 and would turn 4 kinds into 5.
        EXPECT_EQ(n.size(), l.s.level == 8 ? 5u : 4u);
        EXPECT_EQ(static_cast<int>(l.records.size()), l.s.records);
        EXPECT_EQ(n["terrain"], l.s.terrain);
        EXPECT_EQ(n["nos"], l.s.nos);
        EXPECT_EQ(n["nos1"], l.s.nos1);
        EXPECT_EQ(n["finish"], 1);
        EXPECT_EQ(n["nos1d"], l.s.level == 8 ? 1 : 0);
        // One "nos" of level 14 and one "nos1" of level 10 are stored as solid.
        EXPECT_EQ(solid, l.s.level == 14 || l.s.level == 10 ? 1 : 0);
        for (const Json& r : l.records) {
            if (isPickup(r) && !r["sensor"].get<bool>()) {
                EXPECT_EQ(r["name"], l.s.level == 14 ? "nos" : "nos1");
            }
        }
        for (const auto& [k, v] : n) all[k] += v;
        records += static_cast<int>(l.records.size());
    }
    EXPECT_EQ(records, 2033);
    EXPECT_EQ(all["terrain"], 1813);
    EXPECT_EQ(all["nos1"], 144);
    EXPECT_EQ(all["nos"], 57);
    EXPECT_EQ(all["finish"], 18);
    EXPECT_EQ(all["nos1d"], 1);
}

// x = midpoint + offset, width = half the length, rotation = direction of the end points less a
// quarter turn; the odd records are the few boxes moved, turned or stretched after their points.
TEST(LevelTables, TerrainRecordsFollowTheirEndPoints) {
    int centred = 0, halfLength = 0, turnedRight = 0, flatPlanks = 0;
    std::map<int, int> offCentre, turned;
    std::vector<double> offBy, turnBy;
    for (const Level& l : levels()) {
        for (const Segment& seg : l.terrain) {
            const Json& r = l.at(seg.index);
            const double fx = l.num(seg.index, "firstX"), fy = l.num(seg.index, "firstY");
            const double px = l.num(seg.index, "lastX"), py = l.num(seg.index, "lastY");
            // The end points are stored in a frame of their own, so the level's offset is added
            // before they are compared with the centre.
            const double ex = (fx + px) / 2 + l.s.dx, ey = (fy + py) / 2 + l.s.dy;
            const double off = std::hypot(r["x"].get<double>() - ex, r["y"].get<double>() - ey);
            // Centre and end points are rounded to a millimetre, and a midpoint can fall on half a
            // millimetre, hence the tolerance.
            if (off <= 0.001) {
                ++centred;
            } else {
                ++offCentre[l.s.level];
                offBy.push_back(off);
            }
            const double length = std::hypot(px - fx, py - fy);
            if (std::fabs(l.num(seg.index, "width") - length / 2) <= 0.0006) {
                ++halfLength;
            } else {
                // The single record that breaks the rule: half of 2.109 would be 1.0545, but its
                // width is 2.102.
                EXPECT_EQ(l.s.level, 12);
                EXPECT_EQ(l.num(seg.index, "width"), 2.102);
                EXPECT_NEAR(length, 2.109, 1e-9);
            }
            // This is the direction from last back to first plus a quarter turn, which equals the
            // first-to-last direction less a quarter turn, give or take a full turn. Straight down
            // gives -pi/2 + pi/2 = 0, flat from right to left gives 0 + pi/2.
            const double direction = std::atan2(fy - py, fx - px) + kPi / 2;
            const double rot = l.num(seg.index, "rotation");
            if (std::fabs(rot - direction) <= 1e-9) {
                ++turnedRight;
            } else {
                ++turned[l.s.level];
                turnBy.push_back(std::fabs(rot - direction) * 180 / kPi);
            }
            if (fy == py && fx < px) {
                // Equal y makes atan2's first argument +0, and atan2(+0, negative) is pi, so the
                // result is 3 pi / 2 and not -pi / 2.
                EXPECT_EQ(rot, 3 * kPi / 2);  // a flat plank drawn left to right
                ++flatPlanks;
            }
        }
    }
    // The terrain has 1813 records in all, so 6 are off centre, 1 has another width and 3 are
    // turned; the maps below place the first and the last group by level.
    EXPECT_EQ(centred, 1807);
    EXPECT_EQ(halfLength, 1812);
    EXPECT_EQ(turnedRight, 1810);
    EXPECT_GT(flatPlanks, 0);
    EXPECT_EQ(offCentre, (std::map<int, int>{{2, 2}, {3, 1}, {12, 1}, {15, 1}, {16, 1}}));
    EXPECT_EQ(turned, (std::map<int, int>{{2, 2}, {16, 1}}));
    ASSERT_EQ(offBy.size(), 6u);
    EXPECT_EQ(round2(*std::min_element(offBy.begin(), offBy.end())), 0.04);
    EXPECT_EQ(round2(*std::max_element(offBy.begin(), offBy.end())), 0.44);
    ASSERT_EQ(turnBy.size(), 3u);
    EXPECT_EQ(round1(*std::min_element(turnBy.begin(), turnBy.end())), 3.6);
    EXPECT_EQ(round1(*std::max_element(turnBy.begin(), turnBy.end())), 7.3);
}

TEST(LevelTables, EndPointOffsetIsTheSameForEveryUsualRecordOfALevel) {
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        std::vector<double> dxs, dys;
        for (const Segment& seg : l.terrain) {
            dxs.push_back(l.num(seg.index, "x") -
                          (l.num(seg.index, "firstX") + l.num(seg.index, "lastX")) / 2);
            dys.push_back(l.num(seg.index, "y") -
                          (l.num(seg.index, "firstY") + l.num(seg.index, "lastY")) / 2);
        }
        // The few moved or turned records do not shift the median, where a mean would be pulled
        // off. nth_element puts it in the middle without a full sort.
        std::nth_element(dxs.begin(), dxs.begin() + dxs.size() / 2, dxs.end());
        std::nth_element(dys.begin(), dys.begin() + dys.size() / 2, dys.end());
        EXPECT_NEAR(dxs[dxs.size() / 2], l.s.dx, 0.0006);
        EXPECT_NEAR(dys[dys.size() / 2], l.s.dy, 0.0006);
    }
}

TEST(LevelTables, EndWallsCloseEveryLevel) {
    std::vector<double> tops;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        EXPECT_NEAR(l.num(l.leftWall, "x"), l.s.leftWall, kTwoDecimals);
        EXPECT_NEAR(l.num(l.rightWall, "x"), l.s.rightWall, kTwoDecimals);
        for (size_t wall : {l.leftWall, l.rightWall}) {
            const Segment& s = segmentOf(l, wall);
            EXPECT_LE(std::fabs(s.dxm()), 0.05 * std::fabs(s.dym()));  // near-vertical
            const double top = std::min(s.first.y, s.last.y) / 1000.0;
            const Point bottom = s.first.y > s.last.y ? s.first : s.last;
            // The wall's foot is a point of the ground.
            const bool joined =
                std::any_of(l.terrain.begin(), l.terrain.end(), [&](const Segment& o) {
                    // Points compare exactly here because they hold whole millimetres; the wall
                    // itself is left out, as it would match its own foot.
                    return o.index != wall && (o.first == bottom || o.last == bottom);
                });
            EXPECT_TRUE(joined);
            if (l.s.level == 1) {
                // Level 1 is an exception: its left wall tops out at 0.80, which is below y = 0.
                // It stays out of tops, which gathers 34 values from the other 17 levels.
                EXPECT_EQ(round2(top), wall == l.leftWall ? 0.80 : -0.42);
            } else {
                tops.push_back(top);
                EXPECT_LT(top, 0.0);
            }
        }
        if (l.s.level == 1) {
            int64_t reach = 0;
            for (const Segment& s : l.terrain) reach = std::max({reach, s.first.x, s.last.x});
            EXPECT_EQ(reach, 249925);  // runs on beyond the camera's 219.33 m
        } else {
            EXPECT_GT(l.num(l.rightWall, "x"), 219.33);
        }
    }
    EXPECT_EQ(round2(*std::min_element(tops.begin(), tops.end())), -6.28);
    EXPECT_EQ(round2(*std::max_element(tops.begin(), tops.end())), -1.97);
    const Level& l18 = levels()[17];
    EXPECT_EQ(l18.num(l18.leftWall, "rotation"), 0.0);  // drawn straight down
    EXPECT_EQ(l18.num(l18.leftWall, "x"), 0.106);
}

// Polylines: segments chained where one ends and the next starts; at the one point of a level
// where three segments meet, the chain goes on along the straightest continuation.
TEST(LevelTables, PolylinesAndTheirDirections) {
    int polylines = 0, ltrLines = 0, rtlLines = 0, ltr = 0, rtl = 0, vertical = 0;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        std::map<Point, std::vector<size_t>> starts, ends;
        for (size_t i = 0; i < l.terrain.size(); ++i) {
            const Segment& s = l.terrain[i];
            starts[s.first].push_back(i);
            ends[s.last].push_back(i);
            (s.first.x < s.last.x ? ltr : s.first.x > s.last.x ? rtl : vertical)++;
        }
        // The points are copied out first because ends[p] and starts[p] below add an empty list
        // where a point has no entry, which would change the maps while they are being walked.
        std::set<Point> nodes;
        for (const auto& [p, v] : starts) nodes.insert(p);
        for (const auto& [p, v] : ends) nodes.insert(p);
        // SIZE_MAX marks a segment with no neighbour on that side: the end or the start of a
        // polyline.
        std::vector<size_t> next(l.terrain.size(), SIZE_MAX), prev(l.terrain.size(), SIZE_MAX);
        int junctions = 0;
        for (const Point& p : nodes) {
            std::vector<size_t> in = ends[p], out = starts[p];
            if (in.size() + out.size() >= 3) ++junctions;
            // Pairs one arriving segment with one leaving segment until a side runs out. With two
            // in and one out, the straighter one goes on and the other ends there; with one in and
            // two out, the less straight one starts a new polyline.
            while (!in.empty() && !out.empty()) {
                double best = -2;
                size_t bi = 0, bo = 0;
                for (size_t a = 0; a < in.size(); ++a) {
                    for (size_t b = 0; b < out.size(); ++b) {
                        const Segment &u = l.terrain[in[a]], &v = l.terrain[out[b]];
                        // The cosine of the bend: 1 is straight on, 0 a right angle, -1 straight
                        // back. best starts at -2, below the range of a cosine, so the first pair
                        // is taken.
                        const double dot =
                            (u.dxm() * v.dxm() + u.dym() * v.dym()) / (u.length() * v.length());
                        if (dot > best) best = dot, bi = a, bo = b;
                    }
                }
                next[in[bi]] = out[bo];
                prev[out[bo]] = in[bi];
                in.erase(in.begin() + static_cast<std::ptrdiff_t>(bi));
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(bo));
            }
        }
        const bool branching =
            l.s.level == 4 || l.s.level == 12 || l.s.level == 15 || l.s.level == 18;
        EXPECT_EQ(junctions, branching ? 1 : 0);
        int lines = 0;
        std::vector<bool> seen(l.terrain.size(), false);
        for (size_t i = 0; i < l.terrain.size(); ++i) {
            // Only a segment without a predecessor starts a walk, so a polyline is counted once.
            if (prev[i] != SIZE_MAX) continue;
            ++lines;
            size_t j = i;
            while (next[j] != SIZE_MAX) seen[j] = true, j = next[j];
            seen[j] = true;
            const Point first = l.terrain[i].first, last = l.terrain[j].last;
            EXPECT_NE(first, last);
            (last.x > first.x ? ltrLines : rtlLines)++;
        }
        // A ring has no first segment, so the walks above would miss it and its segments would
        // stay unmarked.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "a closed polyline";
        EXPECT_EQ(lines, l.s.polylines);
        polylines += lines;
    }
    // The parts agree with the totals: 258 + 23 = 281 polylines, and 1606 + 191 + 16 = 1813
    // segments.
    EXPECT_EQ(polylines, 281);
    EXPECT_EQ(ltrLines, 258);
    EXPECT_EQ(rtlLines, 23);
    EXPECT_EQ(ltr, 1606);
    EXPECT_EQ(rtl, 191);
    EXPECT_EQ(vertical, 16);
}

// Stretches of x between the end walls that no segment covers.
TEST(LevelTables, OpeningsPerLevel) {
    int openings = 0;
    std::vector<double> widths;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        std::vector<std::pair<int64_t, int64_t>> spans;
        // minmax puts the left end first whichever way the segment was drawn. It returns
        // references, which push_back turns into a pair of int64_t values.
        for (const Segment& s : l.terrain) spans.push_back(std::minmax(s.first.x, s.last.x));
        std::sort(spans.begin(), spans.end());
        int64_t reach = spans.front().second;
        std::vector<double> found;
        for (const auto& [lo, hi] : spans) {
            // A sweep from left to right: an opening is where the next span starts beyond the
            // farthest point reached. Spans 0..5000, 4000..6000 and 6300..9000 give one opening of
            // 0.3 m.
            if (lo > reach) found.push_back((lo - reach) / 1000.0);
            // max is needed because a short span may end inside a longer one before it.
            reach = std::max(reach, hi);
        }
        EXPECT_EQ(static_cast<int>(found.size()), l.s.openings);
        // max_element needs at least one value; levels 10 and 13 have no opening and 0.000 as
        // their widest.
        if (!found.empty()) {
            EXPECT_NEAR(*std::max_element(found.begin(), found.end()), l.s.widest, 1e-9);
        }
        openings += static_cast<int>(found.size());
        widths.insert(widths.end(), found.begin(), found.end());
    }
    EXPECT_EQ(openings, 88);
    EXPECT_NEAR(*std::min_element(widths.begin(), widths.end()), 0.002, 1e-9);
    EXPECT_NEAR(*std::max_element(widths.begin(), widths.end()), 1.645, 1e-9);
}

TEST(LevelTables, TerrainHeightsAndRecordExtents) {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    double minWidth = 1e9, maxWidth = 0, minLength = 1e9, maxLength = 0;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        int64_t top = INT64_MAX, bottom = INT64_MIN;
        for (const Segment& s : l.terrain) {
            minLength = std::min(minLength, s.length());
            maxLength = std::max(maxLength, s.length());
            minWidth = std::min(minWidth, l.num(s.index, "width"));
            maxWidth = std::max(maxWidth, l.num(s.index, "width"));
            // The skip comes after the lengths and widths, so the end walls count for those but
            // not for the height range.
            if (s.index == l.leftWall || s.index == l.rightWall) continue;
            top = std::min({top, s.first.y, s.last.y});
            bottom = std::max({bottom, s.first.y, s.last.y});
        }
        EXPECT_NEAR(top / 1000.0, l.s.yTop, kTwoDecimals);
        EXPECT_NEAR(bottom / 1000.0, l.s.yBottom, kTwoDecimals);
        for (size_t i = 0; i < l.records.size(); ++i) {
            minX = std::min(minX, l.num(i, "x"));
            maxX = std::max(maxX, l.num(i, "x"));
            minY = std::min(minY, l.num(i, "y"));
            maxY = std::max(maxY, l.num(i, "y"));
        }
    }
    // These six are read straight from the tables and compare exactly; the lengths below are
    // computed and need a tolerance. They are twice the widths: 2 * 0.132 = 0.264 and 2 * 20.488 =
    // 40.976.
    EXPECT_EQ(minX, 0.106);
    EXPECT_EQ(maxX, 249.91);
    EXPECT_EQ(minY, 0.202);
    EXPECT_EQ(maxY, 13.298);
    EXPECT_EQ(minWidth, 0.132);
    EXPECT_EQ(maxWidth, 20.488);
    EXPECT_NEAR(minLength, 0.264, 1e-9);
    EXPECT_NEAR(maxLength, 40.976, 1e-9);
}

// Pick-ups and the finish first, then the terrain from the right end wall to the left one, each
// polyline from its last segment to its first.
TEST(LevelTables, StoredOrder) {
    int links = 0;
    std::vector<int> lent;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        const size_t n = l.records.size();
        // The terrain block runs from the right end wall to the left one.
        const size_t last = l.s.level == 1 ? n - 2 : n - 1;
        // In level 1 the finish takes the last place, so the left wall stands one before it.
        EXPECT_EQ(l.leftWall, last);
        int strays = 0, terrainAhead = 0;
        for (size_t i = 0; i < n; ++i) {
            const bool terrain = l.at(i)["name"] == "terrain";
            if (i < l.rightWall && terrain) {
                ++terrainAhead;
                EXPECT_GT(i, 0u);  // among the pick-ups, not before them
                EXPECT_TRUE(isPickup(l.at(i + 1)) || l.at(i + 1)["name"] == "terrain");
            }
            if (i > l.rightWall && !terrain) {
                ++strays;
                EXPECT_TRUE((l.s.level == 17 && l.at(i)["name"] == "nos1") ||
                            (l.s.level == 1 && i == n - 1 && l.at(i)["name"] == "finish"));
            }
        }
        EXPECT_EQ(strays, l.s.level == 17 || l.s.level == 1 ? 1 : 0);
        const bool lends = l.s.level == 2 || l.s.level == 12 || l.s.level == 17;
        if (lends) {
            lent.push_back(terrainAhead);
        } else {
            EXPECT_EQ(terrainAhead, 0);
        }
        // Neighbours sharing a point: always the later one's last point is the earlier one's
        // first point.
        for (size_t i = 1; i < n; ++i) {
            if (l.at(i)["name"] != "terrain" || l.at(i - 1)["name"] != "terrain") continue;
            const Segment &a = segmentOf(l, i - 1), &b = segmentOf(l, i);
            // A polyline A-B-C is stored as B-C and then A-B, so the later record's last point, B,
            // is the earlier one's first. Neighbours from different polylines share no point and
            // add nothing to links.
            if (b.last == a.first) ++links;
            EXPECT_FALSE(b.first == a.first || b.first == a.last || b.last == a.last) << i;
        }
    }
    // 1813 segments in 281 polylines have 1532 joins, so at least 33 of these lie between records
    // that are not stored next to each other.
    EXPECT_EQ(links, 1499);
    ASSERT_EQ(lent.size(), 3u);
    EXPECT_EQ(*std::min_element(lent.begin(), lent.end()), 1);
    EXPECT_EQ(*std::max_element(lent.begin(), lent.end()), 3);
}

TEST(LevelTables, FinishBandCrossesTheGroundBeforeTheRightWall) {
    std::vector<double> widths, heights, beforeWall, belowGround;
    double left = 1e9, right = -1e9;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        // Relies on the level having a finish record, which the test of the counts checks.
        size_t f = 0;
        while (l.at(f)["name"] != "finish") ++f;
        EXPECT_EQ(l.num(f, "rotation"), 0.0);
        const double x = l.num(f, "x"), y = l.num(f, "y");
        // At rotation 0 a record's width runs vertically, so hw comes from height and hh from
        // width.
        const double hw = l.num(f, "height"), hh = l.num(f, "width");
        EXPECT_NEAR(x - hw, l.s.bandLeft, kTwoDecimals);
        EXPECT_NEAR(x + hw, l.s.bandRight, kTwoDecimals);
        EXPECT_NEAR(y - hh, l.s.bandTop, kTwoDecimals);
        EXPECT_NEAR(y + hh, l.s.bandBottom, kTwoDecimals);
        widths.push_back(2 * hw);
        heights.push_back(2 * hh);
        const double ground = topSurface(l, x);
        ASSERT_FALSE(std::isnan(ground));
        belowGround.push_back(y + hh - ground);
        EXPECT_LT(y - hh, ground - 3.0);  // no truck on the ground passes over it
        if (l.s.level == 1) {
            EXPECT_NEAR(x - hw, 208.024, 1e-9);
            EXPECT_NEAR(x + hw, 210.338, 1e-9);
            EXPECT_NEAR(y - hh, 0.487, 1e-9);
            EXPECT_NEAR(y + hh, 12.057, 1e-9);
            EXPECT_NEAR((x - hw) * 30, 6240.72, 1e-6);  // where its finish clip goes
            EXPECT_NEAR((y + hh) * 30, 361.71, 1e-6);
            // Level 1 has 249.91 - 210.338 = 39.57 m behind the band, far more than the 1.93 to
            // 5.83 m of the others, so it stays out of beforeWall, left and right.
            EXPECT_EQ(round2(l.num(l.rightWall, "x") - (x + hw)), 39.57);
        } else {
            EXPECT_LT(y - hh, 0.0);
            left = std::min(left, x - hw);
            right = std::max(right, x + hw);
            beforeWall.push_back(l.num(l.rightWall, "x") - (x + hw));
            EXPECT_LT(x + hw, 219.33);
        }
    }
    EXPECT_NEAR(*std::min_element(widths.begin(), widths.end()), 1.266, 1e-9);
    EXPECT_NEAR(*std::max_element(widths.begin(), widths.end()), 2.314, 1e-9);
    EXPECT_NEAR(*std::min_element(heights.begin(), heights.end()), 11.57, 1e-9);
    EXPECT_NEAR(*std::max_element(heights.begin(), heights.end()), 20.83, 1e-9);
    EXPECT_NEAR(left, 212.242, 1e-9);
    EXPECT_NEAR(right, 217.806, 1e-9);
    EXPECT_EQ(round2(*std::min_element(beforeWall.begin(), beforeWall.end())), 1.93);
    EXPECT_EQ(round2(*std::max_element(beforeWall.begin(), beforeWall.end())), 5.83);
    EXPECT_EQ(round1(*std::min_element(belowGround.begin(), belowGround.end())), 1.5);
    EXPECT_EQ(round1(*std::max_element(belowGround.begin(), belowGround.end())), 4.9);
}

TEST(LevelTables, PickupsFloatAboveTheGroundWithoutOverlapping) {
    double minX = 1e9, maxX = -1e9, minAbove = 1e9, maxAbove = -1e9, deepest = -1e9;
    double highestFloat = 0;
    std::vector<double> widths, heights, turns;
    for (const Level& l : levels()) {
        SCOPED_TRACE("level " + std::to_string(l.s.level));
        std::vector<Box> boxes;
        for (size_t i = 0; i < l.records.size(); ++i) {
            const Json& r = l.at(i);
            if (!isPickup(r)) continue;
            const Box b = boxOf(r);
            minX = std::min(minX, b.cx);
            maxX = std::max(maxX, b.cx);
            widths.push_back(b.w);
            heights.push_back(b.h);
            if (l.num(i, "rotation") != 0) turns.push_back(l.num(i, "rotation") * 180 / kPi);
            const double ground = groundBelow(l, b.cx, b.cy);
            ASSERT_FALSE(std::isnan(ground)) << i;
            // Passing means that the nearest ground below is also the highest ground at that x, so
            // no gentle piece lies above the pick-up.
            EXPECT_TRUE(std::isnan(topSurface(l, b.cx)) || topSurface(l, b.cx) == ground)
                << "record " << i << " floats under another piece of ground";
            const double above = ground - b.cy;
            // The lowest point of the turned box: its half extent along y, added to the centre.
            const double bottom = b.cy + b.reach(0, 1);
            // ground is the middle line of a plank whose half thickness is 0.1, so the plank's top
            // is 0.1 higher. into is above 0 when the box dips into the plank; when the box
            // floats, it is the gap with a minus sign.
            const double into = bottom - (ground - 0.1);  // into the ground plank
            minAbove = std::min(minAbove, above);
            deepest = std::max(deepest, into);
            // Keeps the gap under the pick-up whose centre is highest above the ground: 6.89 less
            // the plank's 0.1 and the box's half extent of about 0.33 gives 6.46.
            if (above > maxAbove) maxAbove = above, highestFloat = -into;
            // The box is compared with those stored before it and added afterwards, so a pair is
            // tested once and no box is tested against itself.
            for (const Box& other : boxes) EXPECT_FALSE(overlap(b, other)) << "record " << i;
            boxes.push_back(b);
        }
    }
    EXPECT_EQ(minX, 19.761);
    EXPECT_EQ(maxX, 200.946);
    EXPECT_NEAR(minAbove, 0.45, 0.001);
    EXPECT_NEAR(maxAbove, 6.89, 0.001);
    EXPECT_NEAR(deepest, 0.03, 0.001);
    EXPECT_NEAR(highestFloat, 6.46, 0.001);
    EXPECT_EQ(*std::min_element(widths.begin(), widths.end()), 0.227);
    EXPECT_EQ(*std::max_element(widths.begin(), widths.end()), 0.905);
    EXPECT_EQ(*std::min_element(heights.begin(), heights.end()), 0.226);
    EXPECT_EQ(*std::max_element(heights.begin(), heights.end()), 1.288);
    ASSERT_EQ(turns.size(), 10u);
    EXPECT_EQ(round1(*std::min_element(turns.begin(), turns.end())), -63.3);
    EXPECT_EQ(round1(*std::max_element(turns.begin(), turns.end())), 56.6);
}

TEST(LevelTables, Level8HoldsTheLeftoverSensor) {
    const Level& l = levels()[7];
    size_t i = 0;
    while (l.at(i)["name"] != "nos1d") ++i;
    EXPECT_EQ(l.num(i, "x"), 183.79);
    EXPECT_EQ(l.num(i, "y"), 8.575);
    // The sensor is 1.214 m across and 1.408 m high: the stored extents are halves, and height is
    // the horizontal one.
    EXPECT_NEAR(2 * l.num(i, "height"), 1.214, 1e-9);
    EXPECT_NEAR(2 * l.num(i, "width"), 1.408, 1e-9);
    EXPECT_EQ(l.num(i, "rotation"), 0.0);
    EXPECT_TRUE(l.at(i)["sensor"].get<bool>());
    EXPECT_LT(i, l.rightWall);  // stored with the pick-ups
}

}  // namespace
