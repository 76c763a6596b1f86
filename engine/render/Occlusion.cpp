/*
 * Works out, for each layer of a frame, which pixels the layers drawn after it hide, and cuts
 * boxes down to what stays in sight. A frame goes reset, then addLayer and addOpaque, then finish;
 * between reset and finish the queries find no cover. finish folds the boxes into one run per row,
 * from the last layer back, and the queries read the copies it leaves through coverRows.
 */
#include "engine/render/Occlusion.h"

#include <algorithm>

namespace engine {

void Occlusion::reset(int32_t height) {
    // The vectors are kept from frame to frame, so a frame allocates nothing.
    height_ = std::max(0, height);
    layers_ = 0;
    snapshots_ = 0;
    coverOf_.clear();
}

int32_t Occlusion::addLayer() {
    if (layers_ == opaque_.size()) opaque_.emplace_back();
    opaque_[layers_].clear();
    return int32_t(layers_++);
}

void Occlusion::addOpaque(int32_t layer, const Box& box) {
    if (layer < 0 || size_t(layer) >= layers_) return;
    // Rows are cut to the frame because finish uses them as indexes into rows_. Columns are not
    // cut, so a run may start below 0 or end past the right edge.
    Box b{box.x0, std::max(0, box.y0), box.x1, std::min(height_, box.y1)};
    if (b.x1 > b.x0 && b.y1 > b.y0) opaque_[size_t(layer)].push_back(b);
}

void Occlusion::unite(Run& run, int32_t x0, int32_t x1) {
    // Touching counts as meeting: 0..5 and 5..9 become 0..9. With 0..10 and 20..25 the gap must
    // not be reported as covered, so the wider 0..10 stays; a tie keeps the run already there.
    if (run.x1 <= run.x0 || (x0 <= run.x1 && x1 >= run.x0)) {
        run = run.x1 <= run.x0 ? Run{x0, x1} : Run{std::min(run.x0, x0), std::max(run.x1, x1)};
        return;
    }
    if (x1 - x0 > run.x1 - run.x0) run = Run{x0, x1};
}

void Occlusion::finish() {
    // From the last layer down: coverOf_[k + 1] is what layers after k cover.
    coverOf_.assign(layers_ + 1, -1);
    if (rows_.size() != size_t(height_)) rows_.resize(size_t(height_));
    std::fill(rows_.begin(), rows_.end(), Run{});
    bool any = false, changed = false;
    auto snapshot = [&](size_t at) {
        if (changed) {
            if (snapshots_ == covers_.size()) covers_.emplace_back();
            covers_[snapshots_++] = rows_;
            changed = false;
        }
        coverOf_[at] = int32_t(snapshots_) - 1;
    };
    for (size_t k = layers_; k-- > 0;) {
        // The copy is taken before layer k's own boxes go in, so a layer never hides itself. With
        // three layers where 0 and 2 have boxes, layers 0 and 1 share the first copy and layer -1
        // gets the second.
        if (any) snapshot(k + 1);
        for (const Box& b : opaque_[k])
            for (int32_t y = b.y0; y < b.y1; ++y) unite(rows_[size_t(y)], b.x0, b.x1);
        if (!opaque_[k].empty()) any = changed = true;
    }
    if (any) snapshot(0);
}

const Occlusion::Run* Occlusion::coverRows(int32_t layer) const {
    const size_t i = size_t(layer + 1);
    if (layer < -1 || i >= coverOf_.size() || coverOf_[i] < 0) return nullptr;
    return covers_[size_t(coverOf_[i])].data();
}

bool Occlusion::coversAny(int32_t layer) const { return coverRows(layer) != nullptr; }

bool Occlusion::covers(int32_t layer, const Box& box) const {
    const Run* cover = coverRows(layer);
    if (!cover || box.y0 < 0 || box.y1 > height_) return false;
    for (int32_t y = box.y0; y < box.y1; ++y)
        if (cover[y].x0 > box.x0 || cover[y].x1 < box.x1) return false;
    return true;
}

void Occlusion::visible(int32_t layer, const Box& box,
                        const std::function<void(const Box&)>& emit) const {
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return;
    const Run* cover = coverRows(layer);
    if (!cover) return emit(box);
    // Rows above or below the frame are not covered; rows with the same uncovered parts are
    // given as one box.
    auto uncovered = [&](int32_t y) {
        Run c = y >= 0 && y < height_ ? cover[y] : Run{};
        int32_t cx0 = std::max(box.x0, c.x0), cx1 = std::min(box.x1, c.x1);
        if (cx1 <= cx0) return std::make_pair(Run{box.x0, box.x1}, Run{});
        // A box over 10..50 with cover 20..30 leaves 10..20 and 30..50.
        return std::make_pair(Run{box.x0, cx0}, Run{cx1, box.x1});
    };
    auto same = [](const std::pair<Run, Run>& a, const std::pair<Run, Run>& b) {
        return a.first.x0 == b.first.x0 && a.first.x1 == b.first.x1 && a.second.x0 == b.second.x0 &&
               a.second.x1 == b.second.x1;
    };
    int32_t start = box.y0;
    auto parts = uncovered(start);
    // y goes one past the last row so that the final band is given out too.
    for (int32_t y = box.y0 + 1; y <= box.y1; ++y) {
        auto next = y < box.y1 ? uncovered(y) : parts;
        if (y < box.y1 && same(next, parts)) continue;
        for (const Run& r : {parts.first, parts.second})
            if (r.x1 > r.x0) emit(Box{r.x0, start, r.x1, y});
        start = y;
        parts = next;
    }
}

}  // namespace engine
