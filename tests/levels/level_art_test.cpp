// The level clips against the level tables they are drawn from: the real symbol library and the
// real tables. The ground a player sees must be where the truck drives, and the placeholder
// children the level set-up reads must make sense on that ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "engine/display/MovieClip.h"
#include "engine/display/Shape.h"
#include "engine/display/Stage.h"
#include "engine/library/Library.h"
#include "engine/render/Renderer.h"
#include "levels/LevelStore.h"

namespace {

constexpr double kUnits = 30;       // level-clip units per metre
constexpr double kPlankHalf = 0.1;  // a terrain plank is 0.2 m thick
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A terrain plank's centre line, from the box keys the bodies are made of.
struct Plank {
    double ax, ay, bx, by;
    double lo() const { return std::min(ax, bx); }
    double hi() const { return std::max(ax, bx); }
    bool steep() const { return std::fabs(by - ay) > std::fabs(bx - ax); }
    double yAt(double x) const {
        const double t = std::clamp((x - ax) / (bx - ax), 0.0, 1.0);
        return ay + (by - ay) * t;
    }
};

// Every terrain plank of a table, walls included.
std::vector<Plank> planksOf(const LevelTable& table) {
    std::vector<Plank> out;
    for (const LevelRecord& r : table) {
        if (r.name != "terrain") continue;
        const double a = r.rotation + std::numbers::pi / 2;
        out.push_back({r.x - std::cos(a) * r.width, r.y - std::sin(a) * r.width,
                       r.x + std::cos(a) * r.width, r.y + std::sin(a) * r.width});
    }
    return out;
}

// The ground a truck drives along: the planks that are not walls.
class Ground {
public:
    explicit Ground(const LevelTable& table) {
        for (const Plank& p : planksOf(table)) {
            if (p.steep()) {
                walls_.push_back(p);
                continue;
            }
            planks_.push_back(p);
            lo_ = std::min(lo_, p.lo());
            hi_ = std::max(hi_, p.hi());
            lowest_ = std::max(lowest_, std::max(p.ay, p.by));
        }
    }
    // The top face of the highest plank over x (NaN over an opening). Box keys are rounded to
    // millimetres, so planks are taken to reach a hair past their ends.
    double topAt(double x) const {
        double best = kNaN;
        for (const Plank& p : planks_) {
            if (x < p.lo() - 0.001 || x > p.hi() + 0.001) continue;
            const double y = p.yAt(x) - kPlankHalf;
            if (std::isnan(best) || y < best) best = y;
        }
        return best;
    }
    // The highest top face over [x0, x1]; NaN if an opening lies in between.
    double highestOver(double x0, double x1) const {
        double best = std::numeric_limits<double>::max();
        for (double x = x0; x <= x1 + 1e-9; x += 0.05) {
            const double y = topAt(x);
            if (std::isnan(y)) return kNaN;
            best = std::min(best, y);
        }
        return best;
    }
    // How many planks cross x.
    // A wall stands over x: a stretch no road plank covers there is the inside of the stopper
    // past the finish, not an opening.
    bool walled(double x) const {
        return std::any_of(walls_.begin(), walls_.end(),
                           [x](const Plank& w) { return x >= w.lo() && x <= w.hi(); });
    }
    int32_t cover(double x) const {
        int32_t n = 0;
        for (const Plank& p : planks_) n += x >= p.lo() && x <= p.hi();
        return n;
    }
    double left() const { return lo_; }
    double right() const { return hi_; }
    double lowest() const { return lowest_; }

private:
    std::vector<Plank> planks_;
    std::vector<Plank> walls_;
    double lo_ = std::numeric_limits<double>::max();
    double hi_ = std::numeric_limits<double>::lowest();
    double lowest_ = std::numeric_limits<double>::lowest();
};

class LevelArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = new engine::Library();
        ASSERT_TRUE(library_->loadFolder(VM_ASSET_DIR "/library"));
        LevelStore::load(VM_ASSET_DIR);
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }

    static std::shared_ptr<engine::MovieClip> level(int32_t n) {
        return library_->createAs<engine::MovieClip>("Level" + std::to_string(n));
    }
    // The level clip's ground shape, taken out of its `bg` to be drawn alone.
    static engine::DisplayObjectPtr groundOf(int32_t n) {
        auto bg = std::dynamic_pointer_cast<engine::Container>(level(n)->getChildByName("bg"));
        auto shape = bg ? bg->getChildByName("ground") : nullptr;
        if (shape) bg->removeChild(shape.get());
        return shape;
    }
    static Ground ground(int32_t n) {
        return Ground(*LevelStore::table("level" + std::to_string(n)));
    }
    // The placeholder children of a level clip whose names start with `prefix`.
    static std::vector<engine::DisplayObjectPtr> placeholders(const engine::MovieClip& clip,
                                                              const std::string& prefix) {
        std::vector<engine::DisplayObjectPtr> out;
        for (const auto& c : clip.children()) {
            if (c->name.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }

    static engine::Library* library_;
};

engine::Library* LevelArt::library_ = nullptr;

TEST_F(LevelArt, EveryLevelClipHasItsGroundAndOneStartPoint) {
    for (int32_t n = 1; n <= 18; ++n) {
        auto clip = level(n);
        ASSERT_TRUE(clip) << "Level" << n;
        EXPECT_TRUE(clip->getChildByName("bg")) << "Level" << n;
        EXPECT_EQ(placeholders(*clip, "carPosition1").size(), 1u) << "Level" << n;
    }
}

// Every truck's wheels hang just above the ground at the start, with ground under the whole
// wheelbase: dropped there, the truck lands on its wheels.
TEST_F(LevelArt, TheStartPointHoldsEveryTruckJustAboveTheGround) {
    for (int32_t truck = 0; truck < 5; ++truck) {
        auto layout = library_->createAs<engine::MovieClip>("Motocicleta" + std::to_string(truck));
        auto wheel = library_->createAs<engine::MovieClip>("WheelFront");
        ASSERT_TRUE(layout && wheel);
        wheel->gotoAndStop(truck + 1);
        const double radius = (wheel->width() - 0.5) / 2 / kUnits;
        auto back = layout->getChildByName("wheel1");
        auto front = layout->getChildByName("wheel2");
        ASSERT_TRUE(back && front);
        for (int32_t n = 1; n <= 18; ++n) {
            auto start = level(n)->getChildByName("carPosition1");
            ASSERT_TRUE(start);
            const Ground g = ground(n);
            const double x0 = (start->x + back->x) / kUnits;
            const double x1 = (start->x + front->x) / kUnits;
            EXPECT_FALSE(std::isnan(g.highestOver(x0 - radius, x1 + radius)))
                << "an opening under truck " << truck << " at the start of level " << n;
            for (auto w : {back, front}) {
                const double x = (start->x + w->x) / kUnits;
                const double drop = g.topAt(x) - ((start->y + w->y) / kUnits + radius);
                EXPECT_GE(drop, 0) << "truck " << truck << " starts in the ground, level " << n;
                EXPECT_LE(drop, 0.6) << "truck " << truck << " starts high, level " << n;
            }
        }
    }
}

// Props rest on the ground with their names read as the set-up reads them; the checkpoint
// stands on it.
TEST_F(LevelArt, PropsAndCheckpointsStandOnTheGround) {
    for (int32_t n = 1; n <= 18; ++n) {
        auto clip = level(n);
        const Ground g = ground(n);
        auto standing = placeholders(*clip, "poz");
        for (const auto& cp : placeholders(*clip, "checkPointPoz")) standing.push_back(cp);
        for (const auto& p : standing) {
            const std::string& name = p->name;
            if (name != "checkPointPoz") {
                ASSERT_GE(name.size(), 7u) << name;
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[4])) &&
                            std::isdigit(static_cast<unsigned char>(name[5])))
                    << name << " in Level" << n;
                EXPECT_TRUE(library_->has(name.substr(6))) << name << " in Level" << n;
            }
            ASSERT_GT(p->width(), 0) << name;
            const double half = p->width() / 2 / kUnits;
            const double x = p->x / kUnits;
            const double top = g.highestOver(x - half, x + half);
            ASSERT_FALSE(std::isnan(top)) << name << " over an opening in Level" << n;
            const double gap = top - (p->y + p->height() / 2) / kUnits;
            EXPECT_GE(gap, 0) << name << " in the ground of Level" << n;
            EXPECT_LE(gap, 0.25) << name << " floats in Level" << n;
        }
    }
}

// A blade's body is a circle of radius width / 60 m at its placeholder: its lowest point stays
// at least 1.1 m over the highest ground under it, so a truck on the ground (at most 1 m from
// wheels to roof) passes below.
TEST_F(LevelArt, SawBladesHangWellAboveTheRoad) {
    int32_t blades = 0;
    for (int32_t n = 1; n <= 18; ++n) {
        auto clip = level(n);
        const Ground g = ground(n);
        for (const auto& b : placeholders(*clip, "circular")) {
            ASSERT_EQ(b->name, "circular");
            ++blades;
            const double r = b->width() / 2 / kUnits;
            const double x = b->x / kUnits;
            const double bottom = b->y / kUnits + r;
            for (double at = x - r - 1; at <= x + r + 1; at += 0.1) {
                const double top = g.topAt(at);
                if (std::isnan(top)) continue;
                EXPECT_GE(top - bottom, 1.1) << "blade at " << x << " m in Level" << n;
            }
            EXPECT_GE(b->y / kUnits - r, 0) << "blade above the level's top edge in Level" << n;
        }
    }
    EXPECT_GT(blades, 0);
}

// The warning signs before lips, openings and saw blades stand on the ground by the road, low
// on short posts: the face's top at most 1.6 m over the foot, so the head-up display along the
// screen's top does not cover them where the road before them runs lower.
TEST_F(LevelArt, WarningSignsStandLowOnTheGround) {
    std::ifstream in(VM_ASSET_DIR "/library/levels.json");
    const nlohmann::json art = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(art.is_object());
    int32_t signs = 0;
    for (int32_t n = 1; n <= 18; ++n) {
        const std::string name = "Level" + std::to_string(n);
        const auto bg =
            std::dynamic_pointer_cast<engine::Container>(level(n)->getChildByName("bg"));
        ASSERT_TRUE(bg) << name;
        const Ground g = ground(n);
        for (const auto& child : art["symbols"][name]["children"]) {
            if (child.value("name", "") != "bg") continue;
            size_t i = 0;
            for (const auto& part : child["children"]) {
                const std::string symbol = part.value("symbol", "");
                const size_t at = i++;
                if (symbol != "scenerySignWarn" && symbol != "scenerySignSaw") continue;
                ASSERT_LT(at, bg->children().size()) << name;
                ++signs;
                const engine::Rect b = bg->children()[at]->boundsInParent();
                const double x = (b.x + b.width / 2) / kUnits;
                EXPECT_LE(b.height / kUnits, 1.6) << symbol << " at " << x << " m in " << name;
                EXPECT_NEAR(b.bottom() / kUnits, g.topAt(x), 0.3)
                    << symbol << " at " << x << " m in " << name;
            }
        }
    }
    EXPECT_GT(signs, 0);
}

TEST_F(LevelArt, TheSymbolsTheLevelsNeedExist) {
    for (const char* name :
         {"finish", "Circ1", "checkPoint", "star", "boxTopL", "boxTopLSmall", "boxTile1",
          "boxTile2", "boxTile3", "boxTile4", "boxDownL", "boxDownLSmall"}) {
        EXPECT_TRUE(library_->has(name)) << name;
    }
    EXPECT_GE(library_->info("Circ1")->totalFrames, 2);
    // The finish gate rises from its registration point, the band's bottom-left corner.
    const engine::Rect gate = library_->create("finish")->boundsInParent();
    EXPECT_NEAR(gate.x, 0, 2);
    EXPECT_NEAR(gate.bottom(), 0, 2);
    EXPECT_GE(gate.height, 400);
}

// The drawing spans the terrain from wall to wall and reaches well below the lowest ground,
// where the camera can still look.
TEST_F(LevelArt, TheGroundCoversTheTerrainAndReachesFarBelowIt) {
    for (int32_t n = 1; n <= 18; ++n) {
        const Ground g = ground(n);
        const engine::Rect b = level(n)->getChildByName("bg")->boundsInParent();
        EXPECT_LE(b.x, g.left() * kUnits) << "Level" << n;
        EXPECT_GE(b.right(), g.right() * kUnits) << "Level" << n;
        EXPECT_GE(b.bottom(), std::max(600.0, g.lowest() * kUnits + 150)) << "Level" << n;
    }
    EXPECT_GE(level(1)->getChildByName("bg")->boundsInParent().right(), 7498);
}

// Rendered, the ground is solid just under the planks' top face and clear just above it, and
// an opening is a gap all the way down.
class GroundPixels {
public:
    explicit GroundPixels(engine::DisplayObjectPtr ground)
        : holder_(std::make_shared<engine::MovieClip>()),
          backdrop_(std::make_shared<engine::Shape>()) {
        stage_.setScreenSize(kSize, kSize);
        backdrop_->graphics.beginFill(0xffffff);
        backdrop_->graphics.drawRect(0, 0, kSize, kSize);
        stage_.addChild(backdrop_);
        holder_->addChild(std::move(ground));
        stage_.addChild(holder_);
        renderer_.setCaching(false);
    }
    // Opacity (0..255) of the drawing at a point of the level frame, in metres: drawn over black
    // and over white, the two differ by what shows through.
    int32_t alphaAt(double x, double y) {
        holder_->x = kSize / 2 + 0.5 - x * kUnits;  // the point at the middle pixel's centre
        holder_->y = kSize / 2 + 0.5 - y * kUnits;
        backdrop_->visible = false;
        const uint32_t onBlack = middle();
        backdrop_->visible = true;
        const uint32_t onWhite = middle();
        const int32_t through =
            static_cast<int32_t>(onWhite & 0xff) - static_cast<int32_t>(onBlack & 0xff);
        return 255 - through;
    }

private:
    uint32_t middle() {
        std::vector<uint32_t> px(kSize * kSize);
        renderer_.render(stage_, px.data(), kSize, kSize, kSize * 4);
        return px[kSize / 2 * kSize + kSize / 2];
    }

    static constexpr int32_t kSize = 16;
    engine::Stage stage_{16, 16};
    engine::Renderer renderer_;
    std::shared_ptr<engine::MovieClip> holder_;
    std::shared_ptr<engine::Shape> backdrop_;
};

TEST_F(LevelArt, TheGroundIsDrawnOnThePlanks) {
    for (int32_t n = 1; n <= 18; ++n) {
        auto shape = groundOf(n);
        ASSERT_TRUE(shape) << "Level" << n;
        GroundPixels pixels(shape);
        const Ground g = ground(n);
        int32_t checked = 0;
        for (double x = g.left() + 2; x < g.right() - 2; x += 9.7) {
            // Plain ground only: one gentle plank over a stretch.
            if (g.cover(x) != 1 || g.cover(x - 0.4) != 1 || g.cover(x + 0.4) != 1) continue;
            const double top = g.topAt(x);
            if (std::fabs(g.topAt(x + 0.3) - g.topAt(x - 0.3)) > 0.2) continue;
            EXPECT_LT(pixels.alphaAt(x, top - 0.3), 40)
                << "ground above the road at " << x << " m in Level" << n;
            EXPECT_EQ(pixels.alphaAt(x, top + 0.3), 255)
                << "no ground under the road at " << x << " m in Level" << n;
            ++checked;
        }
        EXPECT_GE(checked, 5) << "Level" << n;
        // The openings: nothing at their middle, from the lips down.
        for (double x = g.left(); x < g.right(); x += 0.05) {
            if (!std::isnan(g.topAt(x))) continue;
            double end = x;
            while (end < g.right() && std::isnan(g.topAt(end))) end += 0.01;
            if (end - x > 0.2 && !g.walled((x + end) / 2)) {
                const double mid = (x + end) / 2;
                const double lip = std::max(g.topAt(x - 0.05), g.topAt(end + 0.05));
                for (double y : {lip + 0.5, lip + 3.0}) {
                    EXPECT_LT(pixels.alphaAt(mid, y), 40)
                        << "the opening at " << mid << " m is filled in Level" << n;
                }
            }
            x = end;
        }
    }
}

// Every plank a truck can touch is drawn as ground: a road plank has the ground drawn under it
// (a shelf may be thin), and a wall a truck can stop against, such as the stopper past the
// finish, is the face of ground drawn on one side of it, not a line with sky on both sides. A
// short wall under a lip or at a step is drawn as the plank it is.
TEST_F(LevelArt, EveryPlankIsDrawnAsGround) {
    constexpr double kUnderRoad = 0.07;   // metres under a road plank's centre line
    constexpr double kBesideWall = 0.35;  // ... either side of a wall's
    constexpr double kTallWall = 1.5;     // taller than the biggest wheel
    for (int32_t n = 1; n <= 18; ++n) {
        auto shape = groundOf(n);
        ASSERT_TRUE(shape) << "Level" << n;
        GroundPixels pixels(shape);
        for (const Plank& p : planksOf(*LevelStore::table("level" + std::to_string(n)))) {
            const double length = std::hypot(p.bx - p.ax, p.by - p.ay);
            if (length < 0.2) continue;
            // The normal that points down the screen: under a road, to one side of a wall.
            double nx = -(p.by - p.ay) / length, ny = (p.bx - p.ax) / length;
            if (ny < 0) nx = -nx, ny = -ny;
            const bool wall = p.steep() && length >= kTallWall;
            for (double t : {0.25, 0.5, 0.75}) {
                const double x = p.ax + (p.bx - p.ax) * t;
                const double y = p.ay + (p.by - p.ay) * t;
                int32_t solid = 0;
                if (wall)
                    solid = std::max(pixels.alphaAt(x + nx * kBesideWall, y + ny * kBesideWall),
                                     pixels.alphaAt(x - nx * kBesideWall, y - ny * kBesideWall));
                else
                    solid = pixels.alphaAt(x + nx * kUnderRoad, y + ny * kUnderRoad);
                EXPECT_EQ(solid, 255) << (wall ? "a wall" : "a plank") << " with sky around it at ("
                                      << x << ", " << y << ") m in Level" << n;
            }
        }
    }
}
}  // namespace
