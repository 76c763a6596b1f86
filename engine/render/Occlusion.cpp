#include "engine/render/Occlusion.h"

#include <algorithm>

namespace engine {

void Occlusion::reset(int32_t height) {
    height_ = std::max(0, height);
    opaque_.clear();
    cover_.clear();
    anyCover_.clear();
}

int32_t Occlusion::addLayer() {
    opaque_.emplace_back();
    return int32_t(opaque_.size()) - 1;
}

void Occlusion::addOpaque(int32_t layer, const Box& box) {
    if (layer < 0 || size_t(layer) >= opaque_.size()) return;
    Box b{box.x0, std::max(0, box.y0), box.x1, std::min(height_, box.y1)};
    if (b.x1 > b.x0 && b.y1 > b.y0) opaque_[size_t(layer)].push_back(b);
}

void Occlusion::unite(Run& run, int32_t x0, int32_t x1) {
    if (run.x1 <= run.x0 || (x0 <= run.x1 && x1 >= run.x0)) {
        run = run.x1 <= run.x0 ? Run{x0, x1} : Run{std::min(run.x0, x0), std::max(run.x1, x1)};
        return;
    }
    if (x1 - x0 > run.x1 - run.x0) run = Run{x0, x1};
}

void Occlusion::finish() {
    // From the last layer down: cover_[k + 1] is what layers after k cover.
    const size_t n = opaque_.size();
    cover_.assign(n + 1, {});
    anyCover_.assign(n + 1, false);
    std::vector<Run> rows(static_cast<size_t>(height_), Run{});
    bool any = false;
    for (size_t k = n; k-- > 0;) {
        if (any) {
            cover_[k + 1] = rows;
            anyCover_[k + 1] = true;
        }
        for (const Box& b : opaque_[k]) {
            for (int32_t y = b.y0; y < b.y1; ++y) unite(rows[size_t(y)], b.x0, b.x1);
            any = true;
        }
    }
    if (any) {
        cover_[0] = std::move(rows);
        anyCover_[0] = true;
    }
}

const std::vector<Occlusion::Run>* Occlusion::coverAbove(int32_t layer) const {
    const size_t i = size_t(layer + 1);
    if (layer < -1 || i >= anyCover_.size() || !anyCover_[i]) return nullptr;
    return &cover_[i];
}

bool Occlusion::coversAny(int32_t layer) const { return coverAbove(layer) != nullptr; }

void Occlusion::visible(int32_t layer, const Box& box,
                        const std::function<void(const Box&)>& emit) const {
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return;
    const std::vector<Run>* cover = coverAbove(layer);
    if (!cover) return emit(box);
    // Rows above or below the frame are not covered; rows with the same uncovered parts are
    // given as one box.
    auto uncovered = [&](int32_t y) {
        Run c = y >= 0 && y < height_ ? (*cover)[size_t(y)] : Run{};
        int32_t cx0 = std::max(box.x0, c.x0), cx1 = std::min(box.x1, c.x1);
        if (cx1 <= cx0) return std::make_pair(Run{box.x0, box.x1}, Run{});
        return std::make_pair(Run{box.x0, cx0}, Run{cx1, box.x1});
    };
    auto same = [](const std::pair<Run, Run>& a, const std::pair<Run, Run>& b) {
        return a.first.x0 == b.first.x0 && a.first.x1 == b.first.x1 && a.second.x0 == b.second.x0 &&
               a.second.x1 == b.second.x1;
    };
    int32_t start = box.y0;
    auto parts = uncovered(start);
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
