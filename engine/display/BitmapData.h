#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Decoded pixels shared by every view that shows them: premultiplied ARGB32, one uint32_t a
// pixel, rows packed (stride = width). The same layout as Cairo's CAIRO_FORMAT_ARGB32.
struct BitmapData {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    BitmapData() = default;
    BitmapData(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
};

using BitmapDataPtr = std::shared_ptr<const BitmapData>;

}  // namespace engine
