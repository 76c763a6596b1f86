#pragma once
#include <string>

#include "engine/display/BitmapData.h"

namespace engine {

// Turns the bytes of a PNG or JPEG picture into premultiplied ARGB32 pixels. The pictures
// come from outside the app, so the size a picture claims is checked before anything is
// decoded: a tiny file must not make us allocate gigabytes.
class ImageDecoder {
public:
    static constexpr int32_t kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = int64_t(4096) * 4096;

    // Null when the bytes are no picture we decode, or one of more than `maxPixels` pixels
    // (at most kMaxPixels); then `why` (if given) says what is wrong.
    static BitmapDataPtr decode(const std::string& bytes, std::string* why = nullptr,
                                int64_t maxPixels = kMaxPixels);

    // Frees what decoding left in the calling thread's own storage (SDL keeps its error text
    // there). A thread that decodes calls it before it ends; SDL frees it only for threads of
    // its own making.
    static void releaseThreadState();
};

}  // namespace engine
