/*
 * Measures how much of a piece of art the player can see, by spreading points over it and counting
 * those that pass a test. The game constructor takes one snapshot of the screen, the visible
 * pedals and the visible head-up display parts; it does not follow later changes. Points from
 * `samples` lie on the stage too, so the share methods can compare them with those rectangles
 * directly.
 */
#include "tools/levelbot/ScreenView.h"

#include "code/LevelRun.h"
#include "engine/display/Stage.h"
#include "harness/GameHarness.h"
#include "screens/ScreenControl.h"

namespace {
// The hint shown until the first frame of a run is no panel.
constexpr char kStartHint[] = "touchtostart";
}  // namespace

ScreenView::ScreenView(GameHarness& game) {
    screen_ = game.app().stage().shownArea();
    const LevelRun* run = game.run();
    // Without a run both lists stay empty, so every point on the screen counts as visible.
    if (!run) return;
    if (const auto& c = run->screencontrol) {
        for (const auto& pedal : {c->accPedal, c->backPedal, c->upPedal, c->downPedal})
            if (pedal && pedal->visible) pedals_.push_back(pedal->getBounds(nullptr));
    }
    if (const auto& hud = run->interfata) {
        for (const auto& part : hud->children())
            if (part->visible && part->name != kStartHint) hud_.push_back(part->getBounds(nullptr));
    }
}

std::vector<engine::Point> ScreenView::samples(const engine::DisplayObject& art, int nx, int ny,
                                               bool disc) {
    return samples(art.localBounds(), art.concatenatedMatrix(), nx, ny, disc);
}

std::vector<engine::Point> ScreenView::samples(const engine::Rect& b, const engine::Matrix& toStage,
                                               int nx, int ny, bool disc) {
    std::vector<engine::Point> out;
    if (!b.valid) return out;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            // Cell centres, so no point lies on the edge: nx = 4 gives u = 0.125, 0.375, 0.625,
            // 0.875.
            const double u = (i + 0.5) / nx, v = (j + 0.5) / ny;
            // Tested before the transform, so a turned or stretched wheel keeps the right points.
            // A 4 by 4 grid loses its four corners (0.281 > 0.25) and keeps 12.
            if (disc && (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25) continue;
            out.push_back(toStage.apply({b.x + u * b.width, b.y + v * b.height}));
        }
    }
    return out;
}

bool ScreenView::inAny(const std::vector<engine::Rect>& rects, engine::Point p) {
    for (const auto& r : rects)
        if (r.contains(p.x, p.y)) return true;
    return false;
}

template <class Test>
double ScreenView::share(const std::vector<engine::Point>& points, Test test) {
    // Invalid bounds give no points; their share is 0 in each measure, `shown` included.
    if (points.empty()) return 0;
    size_t n = 0;
    for (const auto& p : points) n += test(p) ? 1 : 0;
    return double(n) / double(points.size());
}

double ScreenView::shown(const std::vector<engine::Point>& points) const {
    return share(points, [&](engine::Point p) { return screen_.contains(p.x, p.y); });
}

double ScreenView::underPedal(const std::vector<engine::Point>& points) const {
    return share(points, [&](engine::Point p) { return inAny(pedals_, p); });
}

double ScreenView::underHud(const std::vector<engine::Point>& points) const {
    return share(points, [&](engine::Point p) { return inAny(hud_, p); });
}

// A point under both a pedal and a panel counts once, so this can be less than underPedal plus
// underHud.
double ScreenView::covered(const std::vector<engine::Point>& points) const {
    return share(points, [&](engine::Point p) { return inAny(pedals_, p) || inAny(hud_, p); });
}

double ScreenView::visible(const std::vector<engine::Point>& points) const {
    return share(points, [&](engine::Point p) {
        return screen_.contains(p.x, p.y) && !inAny(pedals_, p) && !inAny(hud_, p);
    });
}
