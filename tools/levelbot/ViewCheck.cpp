/*
 * Measures what the screen showed of one drive, through one call of frame() after each of its
 * frames. Frame 0 gathers the saw blades, marks and ground of the run just begun. Frames up to the
 * finish add to the counts and watch the blades and marks; once the level is passed, only the
 * finish and run-out figures change. Art is sampled into points, and ScreenView answers for those
 * points with a share that is held against a quarter or a half.
 */
#include "tools/levelbot/ViewCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "code/Bike.h"
#include "code/LevelRun.h"
#include "harness/GameHarness.h"
#include "root/BodyNames.h"
#include "tools/levelbot/GroundScan.h"
#include "tools/levelbot/LevelMarks.h"
#include "tools/levelbot/ScreenView.h"
#include "tools/levelbot/TailCheck.h"

namespace {

constexpr double kQuarter = 0.25;
constexpr double kHalf = 0.5;
constexpr double kFps = 30;

const engine::DisplayObject* artOf(b2Body* body) {
    return body ? reinterpret_cast<const engine::DisplayObject*>(body->GetUserData().pointer)
                : nullptr;
}

// Null art adds no points, so a body without art leaves the list as it was.
void add(std::vector<engine::Point>& to, const engine::DisplayObject* art, int nx, int ny,
         bool disc = false) {
    if (!art) return;
    const auto more = ScreenView::samples(*art, nx, ny, disc);
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

ViewCheck::ViewCheck(GameHarness& game, int32_t level, const std::string& artFile)
    : game_(game), level_(level), artFile_(artFile) {}

// Defined here, not in the header, because the unique_ptr members need the full GroundScan and
// TailCheck types to delete them, and the header only declares those.
ViewCheck::~ViewCheck() = default;

void ViewCheck::start() {
    figures_ = Figures{};
    crossed_ = false;
    saws_.clear();
    marks_.clear();
    LevelRun& run = *game_.run();
    // saws_ and marks_ hold bare pointers to this run's art, so frame() compares the current run
    // with this one before it uses them.
    run_ = &run;
    scan_ = std::make_unique<GroundScan>(run.world());
    // Comes after the scan because TailCheck keeps a reference to it. The banner count at the end
    // of start() reads the scan too.
    tail_ = std::make_unique<TailCheck>(game_, *scan_);
    for (b2Body* b = run.world().GetBodyList(); b; b = b->GetNext()) {
        const auto* art = artOf(b);
        const b2Fixture* f = b->GetFixtureList();
        // A blade needs art to sample and a fixture, since its radius is read from the first
        // fixture's shape.
        if (!art || art->name != body::kHazard || !f) continue;
        saws_.push_back({art, "", b->GetPosition().x, f->GetShape()->m_radius});
    }
    if (const auto bg =
            run.levelGraphics ? run.levelGraphics->child<engine::MovieClip>("bg") : nullptr) {
        const auto& parts = bg->children();
        // A mark is found by its place among the ground layer's children, so that order has to
        // match the art file. An index past the end is skipped.
        for (const auto& mark : LevelMarks::of(level_, artFile_))
            if (mark.index < parts.size())
                marks_.push_back(markAt(*parts[mark.index], bg->x, mark.symbol));
    }
    figures_.marks = int32_t(marks_.size());
    figures_.banners = bannersAboveGround(nullptr);
}

// Placed from the level art's own numbers (the ground layer's offset and the mark's place in
// it), so the same on every screen.
ViewCheck::Tracked ViewCheck::markAt(const engine::DisplayObject& art, double layerX,
                                     const std::string& symbol) const {
    const LevelRun& run = *game_.run();
    engine::Rect r = art.boundsInParent();
    r.x += layerX;
    Tracked t;
    t.art = &art;
    t.symbol = symbol;
    t.x = (r.x + r.width / 2) / run.world_scale;
    return t;
}

void ViewCheck::frame(int64_t frame) {
    LevelRun* run = game_.run();
    if (!run || !run->masina) return;
    if (frame == 0) start();
    // Another run (a restart) is no part of this drive: its art is not what was counted.
    if (run != run_) return;
    const Bike& truck = *run->masina;
    const ScreenView view(game_);
    const std::vector<engine::Point> body = TailCheck::truckArt(truck);
    if (run->levelPass) {
        if (!crossed_) finishCrossed(view, body);
        const double shown = view.shown(body);
        // Below zero means nothing measured yet. The first frame after the finish replaces it, as
        // a plain minimum would stay at -1.
        figures_.runOutShownMin =
            figures_.runOutShownMin < 0 ? shown : std::min(figures_.runOutShownMin, shown);
        return;
    }
    // Reached only before the level is passed, so this count is the whole that the covered,
    // off-screen and wheel counts are parts of.
    ++figures_.frames;
    if (view.covered(body) > kQuarter) ++figures_.truckCovered;
    if (1 - view.shown(body) > kQuarter) ++figures_.truckOff;
    for (b2Body* wheel : {truck.backWheel, truck.frontWheel}) {
        std::vector<engine::Point> w;
        add(w, artOf(wheel), 7, 7, true);
        if (view.underPedal(w) > kHalf) {
            ++figures_.wheelUnderPedal;
            // One wheel is enough: a frame with both wheels under pedals still counts once.
            break;
        }
    }
    // Starts far to the left of any level, so a truck without art points reaches no blade.
    double front = -1e9;
    for (const auto& p : body) front = std::max(front, TailCheck::toMetres(game_, p).x);
    watchSaws(view, front);
    watchMarks(view);
    tail_->frame();
    figures_.tailFrames = tail_->frames();
    figures_.tailDepth = tail_->depth();
}

void ViewCheck::finishCrossed(const ScreenView& view, const std::vector<engine::Point>& truck) {
    crossed_ = true;
    figures_.finishTruckShown = view.visible(truck);
    figures_.finishBanners = bannersAboveGround(&view);
}

void ViewCheck::watchSaws(const ScreenView& view, double truckFront) {
    for (auto& saw : saws_) {
        if (saw.done) continue;
        // Counts an unbroken stretch: one frame with less than half the blade in view sets it back
        // to 0, so an early glimpse adds nothing to the lead.
        saw.inViewFrames = view.shown(ScreenView::samples(*saw.art, 4, 4, true)) >= kHalf
                               ? saw.inViewFrames + 1
                               : 0;
        // The blade's near edge is what counts: one at 50 m with a radius of 1 m is reached once
        // the truck's front is at 49 m. After 45 frames in view its lead is 45 / 30 = 1.5 s.
        if (truckFront < saw.x - saw.radius) continue;
        saw.done = true;
        ++figures_.saws;
        const double lead = double(saw.inViewFrames) / kFps;
        figures_.sawLeads.emplace_back(saw.x, lead);
        figures_.sawLeadMin = figures_.sawLeadMin < 0 ? lead : std::min(figures_.sawLeadMin, lead);
    }
}

void ViewCheck::watchMarks(const ScreenView& view) {
    for (auto& mark : marks_) {
        if (mark.done) continue;
        const auto points = ScreenView::samples(*mark.art, 4, 4);
        // Both shares are needed, so a mark mostly off the screen is not counted. The first such
        // frame settles it, and a mark is listed at most once.
        if (view.shown(points) >= kHalf && view.underHud(points) > kQuarter) {
            mark.done = true;
            ++figures_.marksUnderHud;
            char where[64];
            std::snprintf(where, sizeof where, "%s@%.0f", mark.symbol.c_str(), mark.x);
            figures_.hidden.push_back(where);
        }
    }
}

// The finish gate's banner when its middle stands above the ground at its middle (0 or 1); with
// a view, only when it is at least half in view.
int32_t ViewCheck::bannersAboveGround(const ScreenView* view) const {
    const LevelRun& run = *game_.run();
    const auto finish =
        run.levelContainer ? run.levelContainer->child<engine::MovieClip>(body::kFinish) : nullptr;
    const auto banner = finish ? finish->getChildByName("banner") : nullptr;
    if (!banner) return 0;
    const engine::Rect r = banner->getBounds(run.levelContainer.get());
    const double x = (r.x + r.width / 2) / run.world_scale;
    const double y = (r.y + r.height / 2) / run.world_scale;
    const auto top = scan_->top(x);
    const bool seen = !view || view->visible(ScreenView::samples(*banner, 6, 3)) >= kHalf;
    // y grows downwards, so a smaller y is higher up. Where the scan finds no ground at that x,
    // the answer is 0.
    return top && y < *top && seen ? 1 : 0;
}
