#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// What the opaque parts of a frame's cached layers cover, so that nothing drawn earlier is
// painted where a later layer replaces it (the sky under the ground, the frame's clear under
// the sky). Layers are numbered in drawing order; each says which device rectangles it paints
// wholly opaque. Coverage is kept as one run of covered pixels a row: where two runs of a row
// neither touch nor overlap, the wider is kept, so what is reported covered always is.
class Occlusion {
public:
    struct Box {
        int32_t x0, y0, x1, y1;  // device pixels x0 <= x < x1, y0 <= y < y1
    };
    struct Run {
        int32_t x0 = 0, x1 = 0;  // empty when x1 <= x0
    };

    // A new frame of `height` rows.
    void reset(int32_t height);
    // The next layer in drawing order; its number.
    int32_t addLayer();
    void addOpaque(int32_t layer, const Box& box);
    // Works out, for each layer, what the layers after it cover. Call once all are added.
    void finish();

    // The parts of a box of `layer` (-1: under every layer) that no later layer covers.
    void visible(int32_t layer, const Box& box, const std::function<void(const Box&)>& emit) const;
    // Whether any later layer covers anything.
    bool coversAny(int32_t layer) const;
    // What the layers after `layer` cover, a run for each of the frame's rows; null when they
    // cover nothing.
    const Run* coverRows(int32_t layer) const;
    // Whether later layers cover every pixel of the box (the part of it within the frame's
    // rows; a box reaching past them is never wholly covered).
    bool covers(int32_t layer, const Box& box) const;
    int32_t height() const { return height_; }

private:
    static void unite(Run& run, int32_t x0, int32_t x1);

    int32_t height_ = 0;
    size_t layers_ = 0;
    std::vector<std::vector<Box>> opaque_;  // by layer, the first layers_ of them this frame's
    // Per row, what layers k + 1 and later cover is covers_[coverOf_[k + 1]]; coverOf_[0] is
    // for layer -1, and -1 where nothing is covered. Layers that add nothing share the rows.
    std::vector<std::vector<Run>> covers_;  // the first snapshots_ of them this frame's
    size_t snapshots_ = 0;
    std::vector<int32_t> coverOf_;
    std::vector<Run> rows_;
};

}  // namespace engine
