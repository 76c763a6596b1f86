#pragma once
#include "engine/display/BitmapData.h"
#include "engine/display/DisplayObject.h"

namespace engine {

// A view over shared decoded pixels. A view made over no pixels is empty: it shows nothing and
// has no size, and stays so.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(BitmapDataPtr data = nullptr) : data_(std::move(data)) {}

    const BitmapDataPtr& bitmapData() const { return data_; }
    bool smoothing = true;

    Rect localBounds() const override {
        if (!data_ || data_->empty()) return {};
        return Rect::of(0, 0, data_->width, data_->height);
    }

private:
    BitmapDataPtr data_;
};

}  // namespace engine
